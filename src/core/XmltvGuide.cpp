/*
 * Loads XMLTV programme guides, plain or gzip-compressed, into per-channel programme lists and
 * channel-name indexes, and answers what a channel shows at a given moment. read parses into a
 * separate guide limited to the programme and kept-byte budget still left; finish then sorts each
 * channel's list, closes open ends and drops ended programmes, and merge adds the result to this
 * guide. Input that starts with gzip's magic bytes goes through GzipReader, then through
 * GuideStream, which enforces the read and text limits and repairs UTF-8 documents before
 * QXmlStreamReader sees them. match maps a playlist entry's id or names to a guide channel id,
 * which at and programmes then look up.
 */
#include "core/XmltvGuide.h"

#include <QIODevice>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Reads a gzip stream from another device, inflating as it is read.
class GzipReader final : public QIODevice {
public:
    // The reader opens itself at once, so read works without a separate open call.
    explicit GzipReader(QIODevice &source) : m_source(source)
    {
        // Adding 16 to the window bits makes zlib expect and check a gzip header and trailer. If
        // initialisation fails, m_ok stays false and the device reads as empty.
        m_ok = inflateInit2(&m_zip, 16 + MAX_WBITS) == Z_OK;
        open(QIODevice::ReadOnly);
    }
    ~GzipReader() override
    {
        if (m_ok)
            inflateEnd(&m_zip);
    }
    bool isSequential() const override { return true; }
    bool broken() const { return m_broken; }

protected:
    // Fills up to maxSize bytes of inflated data, reading compressed input from the source in 64
    // KiB pieces as it runs out. It returns the bytes produced, 0 at the end of the stream, or -1
    // once the data is damaged and nothing was produced.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_ok || m_ended || m_broken)
            return m_broken ? -1 : 0;
        m_zip.next_out = reinterpret_cast<Bytef *>(data);
        // zlib counts in uInt, so one call produces at most 1 MiB whatever maxSize asks for.
        m_zip.avail_out = uInt(std::min<qint64>(maxSize, 1 << 20));
        while (m_zip.avail_out > 0) {
            if (m_zip.avail_in == 0) {
                const qint64 got = m_source.read(m_in, sizeof m_in);
                // At the source's end the call stops and returns whatever was inflated so far.
                if (got <= 0)
                    break;
                m_zip.next_in = reinterpret_cast<Bytef *>(m_in);
                m_zip.avail_in = uInt(got);
            }
            const int status = inflate(&m_zip, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                // Concatenated members are one stream, as gzip itself reads them.
                if (m_zip.avail_in == 0 && m_source.atEnd()) {
                    m_ended = true;
                    break;
                }
                // More input after a member's end is read as a further member with the same stream
                // state reset.
                inflateReset(&m_zip);
                continue;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) {
                m_broken = true;
                break;
            }
            // No progress is possible without more input, and the source is exhausted, so the call
            // stops instead of spinning.
            if (status == Z_BUF_ERROR && m_zip.avail_in == 0 && m_source.atEnd())
                break;
        }
        const qint64 produced = reinterpret_cast<char *>(m_zip.next_out) - data;
        // A short read that produced bytes is returned even when damage was found; -1 comes only
        // on the next call.
        return produced > 0 ? produced : (m_broken ? -1 : 0);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    // Value-initialised so zalloc, zfree and opaque are null, which inflateInit2 requires for its
    // default allocator.
    z_stream m_zip{};
    char m_in[64 * 1024];
    bool m_ok = false;
    bool m_ended = false;
    bool m_broken = false;
};

// Whether a document's first bytes make it UTF-8: a UTF-8 mark, or no declared encoding (nor
// a UTF-16/32 start), or a declared "UTF-8".
bool isUtf8(QByteArrayView head)
{
    // A UTF-8 byte order mark decides at once.
    if (head.startsWith("\xEF\xBB\xBF"))
        return true;
    // A zero byte in either of the first two bytes, or a UTF-16 mark, means a wide encoding, which
    // must pass through unrepaired.
    if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0' || head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE")))
        return false;
    // Without an XML declaration, XML defaults to UTF-8.
    if (!head.startsWith("<?xml"))
        return true;
    const qsizetype end = head.indexOf("?>");
    QByteArrayView declaration = head.first(end < 0 ? head.size() : end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return true;
    // Skips the eight letters of "encoding" to reach "=" and the quoted name; for
    // encoding='ISO-8859-1' the name compares unequal, so the document is not repaired.
    declaration = declaration.sliced(at + 8).trimmed();
    if (!declaration.startsWith('=') || (declaration = declaration.sliced(1).trimmed()).isEmpty())
        return false;
    const char quote = declaration.front();
    const qsizetype close = declaration.indexOf(quote, 1);
    const QByteArrayView name = close < 0 ? QByteArrayView() : declaration.sliced(1, close - 1);
    // A declaration whose quote never closes gives an empty name and counts as not UTF-8.
    return name.compare("UTF-8", Qt::CaseInsensitive) == 0 || name.compare("UTF8", Qt::CaseInsensitive) == 0;
}

// The document as the XML reader takes it, from the file or the inflating reader: counted
// against the read limit, UTF-8 repaired (each invalid sequence, and each control character
// XML forbids, as U+FFFD) and measured token by token, so that the reader never holds more
// than one text, tag or comment of at most maxTextBytes. Past a limit it ends early, with its
// fault set.
class GuideStream final : public QIODevice {
public:
    // TooLarge: more than maxReadBytes came from the source. TextTooLong: one token passed
    // maxTextBytes.
    enum class Fault { None, TooLarge, TextTooLong };

    GuideStream(QIODevice &source, const XmltvGuide::Limits &limits) : m_source(source), m_limits(limits)
    {
        // Opened here so the XML reader can read from it straight away.
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    Fault fault() const { return m_fault; }

protected:
    // Refills until output is ready or the input has ended or faulted; returning 0 then ends the
    // document for the XML reader, and parse checks the fault before the reader's error.
    qint64 readData(char *data, qint64 maxSize) override
    {
        while (m_outAt == m_out.size() && !m_ended && m_fault == Fault::None)
            refill();
        const qint64 n = std::min<qint64>(maxSize, m_out.size() - m_outAt);
        std::memcpy(data, m_out.constData() + m_outAt, size_t(n));
        m_outAt += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Token { Text, Open, Bang, BangDash, Comment, Cdata, Instruction, Tag, Declaration };

    void refill()
    {
        // Everything from the previous chunk has been handed out by now, so the buffer restarts
        // empty.
        m_out.resize(0);
        m_outAt = 0;
        // A UTF-8 sequence cut off at the end of the last chunk is put in front of the new bytes.
        QByteArray chunk = m_pending;
        m_pending.clear();
        const qsizetype kept = chunk.size();
        chunk.resize(kept + chunkBytes);
        const qint64 got = m_source.read(chunk.data() + kept, chunkBytes);
        chunk.resize(kept + std::max<qint64>(got, 0));
        // A read of 0 or -1 marks the end of input; sequenceLength then treats a cut sequence as
        // invalid rather than waiting for more.
        m_ended = got <= 0;
        m_read += std::max<qint64>(got, 0);
        // The limit counts bytes taken from the source, which are inflated bytes when the guide is
        // compressed.
        if (m_read > m_limits.maxReadBytes) {
            m_fault = Fault::TooLarge;
            return;
        }
        if (m_first) {
            m_first = false;
            // The encoding is judged only once, from the first chunk.
            m_repair = isUtf8(chunk);
        }
        filter(chunk);
    }

    void filter(QByteArrayView in)
    {
        // A replacement takes three bytes for one.
        m_out.resize(in.size() * 3);
        // m_write advances through m_out as bytes are copied or replaced; the buffer is cut back
        // to what was written at the end.
        m_write = m_out.data();
        const auto *bytes = reinterpret_cast<const uchar *>(in.data());
        const qsizetype size = in.size();
        // Stops as soon as a limit is passed, leaving the rest of the chunk unread.
        for (qsizetype i = 0; i < size && m_fault == Fault::None;) {
            // Plain text, and a tag's names and values, go through as they are, up to the
            // next byte that may end them.
            if (m_token == Token::Text || m_token == Token::Tag) {
                qsizetype j = i;
                while (j < size && ordinary(bytes[j]))
                    ++j;
                if (j > i) {
                    std::memcpy(m_write, bytes + i, size_t(j - i));
                    m_write += j - i;
                    m_length += j - i;
                    // Keeps the last two copied bytes in m_last, so end markers such as "-->" are
                    // still recognised after a fast copy.
                    m_last = m_last << 16 | (j - i > 1 ? bytes[j - 2] : m_last & 0xFF) << 8 | bytes[j - 1];
                    i = j;
                    if (m_length > m_limits.maxTextBytes)
                        m_fault = Fault::TextTooLong;
                    continue;
                }
            }
            const uchar c = bytes[i];
            // Without repair, every byte, including non-ASCII ones, goes through measure
            // unchanged.
            if (c < 0x80 || !m_repair) {
                // Control characters other than tab, newline and carriage return are not allowed
                // in XML, so they become U+FFFD.
                if (m_repair && c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    replace();
                else
                    put(c);
                ++i;
                continue;
            }
            const int length = sequenceLength(bytes + i, size - i);
            if (length == 0) {
                // A sequence cut by the end of the chunk waits for the next one.
                m_pending = in.sliced(i).toByteArray();
                break;
            }
            if (length < 0) {
                replace();
                // Only the bytes judged invalid are dropped; for example, a lead byte followed by
                // plain ASCII replaces the lead byte alone and reads the ASCII next.
                i += -length;
                continue;
            }
            for (int k = 0; k < length; ++k)
                put(bytes[i + k]);
            i += length;
        }
        m_out.resize(m_write - m_out.data());
    }

    // Whether a byte of a text or a tag is printable ASCII that cannot end it.
    bool ordinary(uchar c) const
    {
        // Non-ASCII and control bytes always take the slow path, where they are repaired and
        // measured.
        if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\t' && c != '\r'))
            return false;
        if (m_token == Token::Text)
            return c != '<';
        // Inside a quoted value only its closing quote stops the copy; outside, any quote or '>'
        // must reach tag.
        return m_quote ? c != m_quote : c != '>' && c != '"' && c != '\'';
    }

    // The length of the valid UTF-8 sequence at bytes, minus the bytes to replace when it is
    // invalid, or 0 when it may go on past the end of the chunk.
    int sequenceLength(const uchar *bytes, qsizetype available) const
    {
        const uchar lead = bytes[0];
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        // 0xC0, 0xC1 and leads above 0xF4 are never valid, because they would give overlong forms
        // or code points above U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The narrowed second-byte ranges reject overlong three- and four-byte forms,
            // surrogates after 0xED, and code points above U+10FFFF after 0xF4.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return -1;
        }
        for (int k = 1; k < length; ++k) {
            if (k >= available)
                return m_ended ? -k : 0;
            const uchar c = bytes[k];
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
                return -k;
        }
        // U+FFFE and U+FFFF are no XML characters either.
        if (lead == 0xEF && bytes[1] == 0xBF && bytes[2] >= 0xBE)
            return -3;
        // Valid: the whole sequence is copied unchanged.
        return length;
    }

    void replace()
    {
        for (const uchar c : {0xEF, 0xBF, 0xBD})
            put(c);
    }

    void put(uchar c)
    {
        *m_write++ = char(c);
        // Every output byte, replacements included, counts toward the token's length.
        measure(c);
    }

    // Follows texts, tags, comments, character data, instructions and declarations closely
    // enough to know where each ends; the XML reader judges the rest.
    void measure(uchar c)
    {
        // The length is counted before the switch, so the '<' that opens a token resets it to 1.
        ++m_length;
        switch (m_token) {
        case Token::Text:
            if (c == '<') {
                m_token = Token::Open;
                m_length = 1;
            }
            break;
        case Token::Open:
            // The byte after '<' picks the token kind; for a tag it is passed on, so a quote right
            // after '<' is tracked.
            m_token = c == '!' ? Token::Bang : c == '?' ? Token::Instruction : Token::Tag;
            if (m_token == Token::Tag)
                tag(c);
            break;
        case Token::Bang:
            m_token = c == '-' ? Token::BangDash : c == '[' ? Token::Cdata : Token::Declaration;
            m_depth = 0;
            break;
        case Token::BangDash: m_token = c == '-' ? Token::Comment : Token::Declaration; break;
        // m_last still holds the previous bytes here, as it is shifted only after the switch, so
        // this tests for "-->".
        case Token::Comment: end(c == '>' && (m_last & 0xFFFF) == ('-' << 8 | '-')); break;
        case Token::Cdata: end(c == '>' && (m_last & 0xFFFF) == (']' << 8 | ']')); break;
        case Token::Instruction: end(c == '>' && (m_last & 0xFF) == '?'); break;
        case Token::Tag: tag(c); break;
        case Token::Declaration:
            // Brackets hold the internal subset, whose declarations end in '>' of their own.
            m_depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            // A declaration ends at a '>' outside its bracketed internal subset.
            end(c == '>' && m_depth <= 0);
            break;
        }
        m_last = m_last << 8 | c;
        // The check applies to every token kind, so one huge comment or text faults as well.
        if (m_length > m_limits.maxTextBytes)
            m_fault = Fault::TextTooLong;
    }

    void tag(uchar c)
    {
        // A quote opens a value and the same quote closes it, so a '>' inside a value does not end
        // the tag.
        if (m_quote)
            m_quote = c == m_quote ? 0 : m_quote;
        else if (c == '"' || c == '\'')
            m_quote = c;
        else
            end(c == '>');
    }

    void end(bool ends)
    {
        // The next byte starts a new text, measured from zero.
        if (ends) {
            m_token = Token::Text;
            m_length = 0;
        }
    }

    // Raw bytes read from the source per refill.
    static constexpr qint64 chunkBytes = 64 * 1024;
    QIODevice &m_source;
    const XmltvGuide::Limits m_limits;
    QByteArray m_out;
    char *m_write = nullptr;
    qsizetype m_outAt = 0;
    QByteArray m_pending;   // the start of a UTF-8 sequence that the next chunk ends
    qint64 m_read = 0;
    bool m_first = true;
    bool m_repair = false;
    bool m_ended = false;
    Fault m_fault = Fault::None;
    Token m_token = Token::Text;
    qsizetype m_length = 0;
    // The most recent output bytes, newest in the low byte, used to spot two-byte end markers.
    quint32 m_last = 0;
    // Bracket nesting inside a declaration.
    int m_depth = 0;
    // The quote character of the value being read, 0 outside one.
    uchar m_quote = 0;
};

// The text of the element just started, its children's included, as readElementText gives
// it; nothing and tooLong set once it grows past limit.
QString boundedText(QXmlStreamReader &xml, qsizetype limit, bool *tooLong)
{
    // Like readElementText, but it can give up before a huge text is built; the reader ends on the
    // element's end tag.
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        // Text of unresolved entity references is kept as the reader reports it.
        case QXmlStreamReader::EntityReference: text += xml.text(); break;
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
        // The limit is compared in UTF-16 units, against a value named in bytes.
        if (text.size() > limit) {
            *tooLong = true;
            return {};
        }
    }
    return text;
}

// Reads count ASCII digits starting at at; -1 when any of them is not '0' to '9'.
int digits(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Counting years from March puts February last, so the leap day needs no special case; for the
    // epoch day (year 1970, month 1, day 1) this gives 719468 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

} // namespace

XmltvGuide::Window XmltvGuide::windowAround(qint64 now)
{
    // From two hours before now to one day after it.
    return {now - 2 * 3600, now + 86400};
}

// Reads an XMLTV time, made of 8 to 14 digits in pairs after the year followed by an optional
// zone, into seconds since the epoch in UTC. It returns nullopt on an odd digit count, an
// out-of-range field or an unknown zone.
std::optional<qint64> XmltvGuide::parseTime(QStringView text)
{
    text = text.trimmed();
    qsizetype stamp = 0;
    while (stamp < text.size() && text[stamp].isDigit())
        ++stamp;
    if (stamp < 8 || stamp > 14 || stamp % 2 != 0)
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 4, 2);
    const int day = digits(text, 6, 2);
    const int hour = stamp >= 10 ? digits(text, 8, 2) : 0;
    const int minute = stamp >= 12 ? digits(text, 10, 2) : 0;
    const int second = stamp >= 14 ? digits(text, 12, 2) : 0;
    // A second of 60 is accepted, leaving room for a leap second.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    qint64 seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;

    const QStringView zone = text.sliced(stamp).trimmed();
    // No zone, Z, UTC or GMT mean the time is already UTC.
    if (zone.isEmpty() || zone == u"Z" || zone == u"UTC" || zone == u"GMT")
        return seconds;
    if (zone.size() != 5 || (zone[0] != u'+' && zone[0] != u'-'))
        return std::nullopt;
    const int zh = digits(zone, 1, 2);
    const int zm = digits(zone, 3, 2);
    if (zh < 0 || zm < 0 || zh > 14 || zm > 59)
        return std::nullopt;
    const qint64 offset = zh * 3600 + zm * 60;
    // Local time minus its offset gives UTC, so "+0130" subtracts 5400 seconds and "-0130" adds
    // them.
    return zone[0] == u'+' ? seconds - offset : seconds + offset;
}

QString XmltvGuide::fold(const QString &text)
{
    // Compatibility normalisation, case folding and collapsed whitespace make "Channel  One" and
    // "channel one" the same key.
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded().simplified();
}

void XmltvGuide::addName(QHash<QString, QString> &index, const QString &text, const QString &id)
{
    const QString folded = fold(text);
    // The first id filed under a folded key keeps it; later ones are ignored.
    if (!folded.isEmpty() && !index.contains(folded))
        index.insert(folded, id);
}

// Parses one guide and merges it into this one. It returns true only for a complete read;
// otherwise the reason goes to error when error is given.
bool XmltvGuide::read(QIODevice &in, Window window, QString *error)
{
    // Read apart, so that a guide past the limits leaves nothing behind.
    XmltvGuide incoming;
    incoming.m_limits = m_limits;
    // The new guide gets only the programmes and kept bytes still free, so the combined guide
    // stays within the limits.
    incoming.m_limits.maxProgrammes = std::max<qsizetype>(0, m_limits.maxProgrammes - m_count);
    incoming.m_limits.maxKeptBytes = std::max<qint64>(0, m_limits.maxKeptBytes - m_keptBytes);
    QString reason;
    const Outcome outcome = incoming.parse(in, window, *this, &reason);
    // A guide past a read or text limit is dropped whole; a Full or Broken guide keeps what was
    // read before it stopped.
    if (outcome != Outcome::TooLarge && outcome != Outcome::TextTooLong) {
        incoming.finish(window);
        merge(std::move(incoming));
    }
    if (outcome != Outcome::Read && error)
        *error = reason;
    return outcome == Outcome::Read;
}

// Reads channels and programmes in one pass. Programmes that end before the window, start at or
// after its end, or have a stop not after their start are skipped, as are programmes past the
// per-channel limit. It returns the first limit reached, then damage, in that order of precedence.
XmltvGuide::Outcome XmltvGuide::parse(QIODevice &in, Window window, const XmltvGuide &earlier, QString *reason)
{
    std::optional<GzipReader> gzip;
    QIODevice *source = &in;
    // peek leaves the bytes in the device, so the gzip reader still sees the header.
    if (in.peek(2) == QByteArrayView("\x1f\x8b")) {
        gzip.emplace(in);
        source = &*gzip;
    }
    GuideStream stream(*source, m_limits);
    QXmlStreamReader xml(&stream);
    bool tooLong = false;
    bool full = false;
    // Each kept string is estimated at two bytes per UTF-16 unit plus 64 for its container.
    const auto cost = [](const QString &text) { return qint64(text.size()) * 2 + 64; };
    while (!xml.atEnd() && !tooLong && !full) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (element == u"channel") {
            const QString id = xml.attributes().value(QLatin1StringView("id")).toString();
            // A channel without an id cannot be matched, so it is skipped whole.
            if (id.isEmpty()) {
                xml.skipCurrentElement();
                continue;
            }
            QStringList names;
            while (!tooLong && xml.readNextStartElement()) {
                if (xml.name() == u"display-name")
                    names.append(boundedText(xml, m_limits.maxTextBytes, &tooLong));
                else
                    xml.skipCurrentElement();
            }
            // A channel left half-read by an error or an overlong name adds nothing.
            if (xml.hasError() || tooLong)
                continue;
            // The budget is checked before a channel is kept, so a guide may overrun it by at most
            // one channel.
            if ((full = m_keptBytes >= m_limits.maxKeptBytes))
                break;
            addName(m_idByFoldedId, id, id);
            for (const QString &name : std::as_const(names))
                addName(m_idByFoldedName, name, id);
            // The id is counted once for its own index entry and once for each name entry that
            // points to it.
            m_keptBytes += cost(id) * (names.size() + 1);
            for (const QString &name : std::as_const(names))
                m_keptBytes += cost(name);
        } else if (element == u"programme") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const std::optional<qint64> start = parseTime(attributes.value(QLatin1StringView("start")));
            std::optional<qint64> stop = parseTime(attributes.value(QLatin1StringView("stop")));
            const QString channel = attributes.value(QLatin1StringView("channel")).toString();
            // A programme without an end runs until the next one of its channel starts.
            if (!start || channel.isEmpty() || *start >= window.to || (stop && (*stop <= window.from || *stop <= *start))) {
                xml.skipCurrentElement();
                continue;
            }
            // A channel's programmes are counted with those earlier guides gave it.
            const auto list = m_programmes.constFind(channel);
            const auto before = earlier.m_programmes.constFind(channel);
            const bool known = list != m_programmes.cend();
            // Counts this guide's programmes plus those an earlier guide already holds for the
            // channel, so several guides together stay under maxPerChannel.
            const qsizetype has = (known ? qsizetype(list->size()) : 0)
                + (before != earlier.m_programmes.cend() ? qsizetype(before->size()) : 0);
            if (has >= m_limits.maxPerChannel) {
                xml.skipCurrentElement();
                continue;
            }
            // A stop of 0 marks an open end for finish to close.
            GuideProgramme programme{*start, stop.value_or(0), {}, {}, {}};
            programme.catchupId = attributes.value(QLatin1StringView("catchup-id")).toString();
            while (!tooLong && xml.readNextStartElement()) {
                // Only the first title and description are kept; later ones are skipped.
                if (xml.name() == u"title" && programme.title.isEmpty())
                    programme.title = boundedText(xml, m_limits.maxTextBytes, &tooLong).simplified();
                else if (xml.name() == u"desc" && programme.description.isEmpty())
                    programme.description = boundedText(xml, m_limits.maxTextBytes, &tooLong).trimmed();
                else
                    xml.skipCurrentElement();
            }
            // Only a programme read to its end is kept.
            if (xml.hasError() || tooLong)
                continue;
            // Checked once the programme has been read, so the count is never exceeded, while the
            // byte total may overrun by one programme.
            if ((full = m_count >= m_limits.maxProgrammes || m_keptBytes >= m_limits.maxKeptBytes))
                break;
            // A channel's key is counted the first time this guide stores a programme for it.
            if (!known)
                m_keptBytes += cost(channel);
            m_keptBytes += qint64(sizeof(GuideProgramme)) + cost(programme.title) + cost(programme.description)
                + cost(programme.catchupId);
            m_programmes[channel].push_back(std::move(programme));
            ++m_count;
        }
    }

    if (stream.fault() == GuideStream::Fault::TooLarge) {
        *reason = u"larger than %1 bytes%2"_s.arg(m_limits.maxReadBytes).arg(gzip ? u" once inflated"_s : QString());
        return Outcome::TooLarge;
    }
    if (stream.fault() == GuideStream::Fault::TextTooLong || tooLong) {
        *reason = u"holds a text longer than %1 bytes"_s.arg(m_limits.maxTextBytes);
        return Outcome::TextTooLong;
    }
    if (full) {
        *reason = u"holds more programmes than are kept; the rest are left out"_s;
        return Outcome::Full;
    }
    if (gzip && gzip->broken()) {
        *reason = u"the gzip data is damaged"_s;
        return Outcome::Broken;
    }
    if (xml.hasError()) {
        *reason = xml.errorString();
        return Outcome::Broken;
    }
    return Outcome::Read;
}

// Must run before merge and before at, which rely on each list being sorted by start.
void XmltvGuide::finish(Window window)
{
    for (auto it = m_programmes.begin(); it != m_programmes.end(); ++it) {
        std::vector<GuideProgramme> &list = it.value();
        // The sort is stable, so programmes with the same start keep their order in the file.
        std::stable_sort(list.begin(), list.end(),
                         [](const GuideProgramme &a, const GuideProgramme &b) { return a.start < b.start; });
        // Open ends close at the next start; a programme ending before the window goes.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].stop == 0)
                list[i].stop = i + 1 < list.size() ? list[i + 1].start : list[i].start + 3600;
        }
        // m_count drops by the programmes removed, so it stays equal to the total held.
        m_count -= qsizetype(std::erase_if(list, [&](const GuideProgramme &p) { return p.stop <= window.from || p.stop <= p.start; }));
        // Every channel with programmes becomes findable by its folded id, even when the guide
        // gave no channel element for it.
        if (!m_idByFoldedId.contains(fold(it.key())))
            addName(m_idByFoldedId, it.key(), it.key());
    }
}

void XmltvGuide::merge(XmltvGuide &&other)
{
    // When this guide is empty, the new one is taken over by moving its tables whole.
    if (m_programmes.isEmpty() && m_idByFoldedId.isEmpty() && m_idByFoldedName.isEmpty()) {
        m_programmes = std::move(other.m_programmes);
        m_idByFoldedId = std::move(other.m_idByFoldedId);
        m_idByFoldedName = std::move(other.m_idByFoldedName);
        m_count += other.m_count;
        m_keptBytes += other.m_keptBytes;
        return;
    }
    for (auto it = other.m_programmes.begin(); it != other.m_programmes.end(); ++it) {
        std::vector<GuideProgramme> &list = m_programmes[it.key()];
        const size_t before = list.size();
        std::move(it->begin(), it->end(), std::back_inserter(list));
        // Both halves are sorted by start, so merging them in place keeps the list sorted, with
        // this guide's programmes first on equal starts.
        std::inplace_merge(list.begin(), list.begin() + qsizetype(before), list.end(),
                           [](const GuideProgramme &a, const GuideProgramme &b) { return a.start < b.start; });
        m_count += qsizetype(list.size()) - qsizetype(before);
    }
    // The names a guide read earlier gives stay.
    const auto add = [](QHash<QString, QString> &index, const QHash<QString, QString> &from) {
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            if (!index.contains(it.key()))
                index.insert(it.key(), it.value());
        }
    };
    add(m_idByFoldedId, other.m_idByFoldedId);
    add(m_idByFoldedName, other.m_idByFoldedName);
    m_keptBytes += other.m_keptBytes;
}

// Tries, in order: the id as given, the id matched by its folded form, then the tvg name and the
// display name by folded name and then by folded id. It returns an empty string when nothing
// matches.
QString XmltvGuide::match(const QString &tvgId, const QString &tvgName, const QString &name) const
{
    if (!tvgId.isEmpty()) {
        // An id that is itself a channel key, or that its own folded form maps back to, is
        // returned unchanged.
        if (m_programmes.contains(tvgId) || m_idByFoldedId.value(fold(tvgId)) == tvgId)
            return tvgId;
        if (const QString id = m_idByFoldedId.value(fold(tvgId)); !id.isEmpty())
            return id;
    }
    for (const QString &text : {tvgName, name}) {
        if (text.isEmpty())
            continue;
        const QString folded = fold(text);
        if (const QString id = m_idByFoldedName.value(folded); !id.isEmpty())
            return id;
        if (const QString id = m_idByFoldedId.value(folded); !id.isEmpty())
            return id;
    }
    return {};
}

// The programme on at when and the one after it; either pointer stays null when there is none. The
// pointers point into this guide's lists, so a later read or merge can invalidate them.
XmltvGuide::NowNext XmltvGuide::at(const QString &channelId, qint64 when) const
{
    NowNext found;
    const auto it = m_programmes.constFind(channelId);
    if (it == m_programmes.cend())
        return found;
    const std::vector<GuideProgramme> &list = it.value();
    // The first programme starting after the moment; the one before it is on when it still runs.
    const auto after = std::upper_bound(list.begin(), list.end(), when,
                                        [](qint64 t, const GuideProgramme &p) { return t < p.start; });
    // With programmes starting at 100 (stop 200) and 200, when = 150 finds the second as after and
    // the first as now; a gap between programmes leaves now null.
    if (after != list.begin() && std::prev(after)->stop > when)
        found.now = &*std::prev(after);
    if (after != list.end())
        found.next = &*after;
    return found;
}

const std::vector<GuideProgramme> &XmltvGuide::programmes(const QString &channelId) const
{
    // An unknown channel gets a shared empty list, so a reference can always be returned.
    static const std::vector<GuideProgramme> none;
    const auto it = m_programmes.constFind(channelId);
    return it == m_programmes.cend() ? none : it.value();
}

// Sums the list sizes directly rather than trusting m_count.
qsizetype XmltvGuide::programmeCount() const
{
    qsizetype count = 0;
    for (const auto &list : m_programmes)
        count += qsizetype(list.size());
    return count;
}
