#include "core/XmltvGuide.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Reads a gzip stream from another device, inflating as it is read.
class GzipReader final : public QIODevice {
public:
    explicit GzipReader(QIODevice &source) : m_source(source)
    {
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
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_ok || m_ended || m_broken)
            return m_broken ? -1 : 0;
        m_zip.next_out = reinterpret_cast<Bytef *>(data);
        m_zip.avail_out = uInt(std::min<qint64>(maxSize, 1 << 20));
        while (m_zip.avail_out > 0) {
            if (m_zip.avail_in == 0) {
                const qint64 got = m_source.read(m_in, sizeof m_in);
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
                inflateReset(&m_zip);
                continue;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) {
                m_broken = true;
                break;
            }
            if (status == Z_BUF_ERROR && m_zip.avail_in == 0 && m_source.atEnd())
                break;
        }
        const qint64 produced = reinterpret_cast<char *>(m_zip.next_out) - data;
        return produced > 0 ? produced : (m_broken ? -1 : 0);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    z_stream m_zip{};
    char m_in[64 * 1024];
    bool m_ok = false;
    bool m_ended = false;
    bool m_broken = false;
};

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
    return {now - 3600, now + 86400};
}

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
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    qint64 seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;

    const QStringView zone = text.sliced(stamp).trimmed();
    if (zone.isEmpty() || zone == u"Z" || zone == u"UTC" || zone == u"GMT")
        return seconds;
    if (zone.size() != 5 || (zone[0] != u'+' && zone[0] != u'-'))
        return std::nullopt;
    const int zh = digits(zone, 1, 2);
    const int zm = digits(zone, 3, 2);
    if (zh < 0 || zm < 0 || zh > 14 || zm > 59)
        return std::nullopt;
    const qint64 offset = zh * 3600 + zm * 60;
    return zone[0] == u'+' ? seconds - offset : seconds + offset;
}

QString XmltvGuide::fold(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded().simplified();
}

void XmltvGuide::addName(QHash<QString, QString> &index, const QString &text, const QString &id)
{
    const QString folded = fold(text);
    if (!folded.isEmpty() && !index.contains(folded))
        index.insert(folded, id);
}

bool XmltvGuide::read(QIODevice &in, Window window, QString *error)
{
    std::optional<GzipReader> gzip;
    QIODevice *source = &in;
    if (in.peek(2) == QByteArrayView("\x1f\x8b")) {
        gzip.emplace(in);
        source = &*gzip;
    }

    QXmlStreamReader xml(source);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (element == u"channel") {
            const QString id = xml.attributes().value(QLatin1StringView("id")).toString();
            if (id.isEmpty()) {
                xml.skipCurrentElement();
                continue;
            }
            addName(m_idByFoldedId, id, id);
            while (xml.readNextStartElement()) {
                if (xml.name() == u"display-name")
                    addName(m_idByFoldedName, xml.readElementText(QXmlStreamReader::IncludeChildElements), id);
                else
                    xml.skipCurrentElement();
            }
        } else if (element == u"programme") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const std::optional<qint64> start = parseTime(attributes.value(QLatin1StringView("start")));
            std::optional<qint64> stop = parseTime(attributes.value(QLatin1StringView("stop")));
            const QStringView channel = attributes.value(QLatin1StringView("channel"));
            // A programme without an end runs until the next one of its channel starts.
            if (!start || channel.isEmpty() || *start >= window.to || (stop && (*stop <= window.from || *stop <= *start))) {
                xml.skipCurrentElement();
                continue;
            }
            GuideProgramme programme{*start, stop.value_or(0), {}};
            while (xml.readNextStartElement()) {
                if (xml.name() == u"title" && programme.title.isEmpty())
                    programme.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
                else
                    xml.skipCurrentElement();
            }
            m_programmes[channel.toString()].push_back(std::move(programme));
        }
    }
    const bool broken = xml.hasError() || (gzip && gzip->broken());

    for (auto it = m_programmes.begin(); it != m_programmes.end(); ++it) {
        std::vector<GuideProgramme> &list = it.value();
        std::stable_sort(list.begin(), list.end(),
                         [](const GuideProgramme &a, const GuideProgramme &b) { return a.start < b.start; });
        // Open ends close at the next start; a programme ending before the window goes.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].stop == 0)
                list[i].stop = i + 1 < list.size() ? list[i + 1].start : list[i].start + 3600;
        }
        std::erase_if(list, [&](const GuideProgramme &p) { return p.stop <= window.from || p.stop <= p.start; });
        if (!m_idByFoldedId.contains(fold(it.key())))
            addName(m_idByFoldedId, it.key(), it.key());
    }
    if (broken && error)
        *error = xml.hasError() ? xml.errorString() : u"the gzip data is damaged"_s;
    return !broken;
}

QString XmltvGuide::match(const QString &tvgId, const QString &tvgName, const QString &name) const
{
    if (!tvgId.isEmpty()) {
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
    if (after != list.begin() && std::prev(after)->stop > when)
        found.now = &*std::prev(after);
    if (after != list.end())
        found.next = &*after;
    return found;
}

qsizetype XmltvGuide::programmeCount() const
{
    qsizetype count = 0;
    for (const auto &list : m_programmes)
        count += qsizetype(list.size());
    return count;
}
