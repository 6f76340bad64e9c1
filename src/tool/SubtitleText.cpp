#include "tool/SubtitleText.h"

#include "tool/Language.h"

#include <QStringDecoder>

#include <uchardet.h>

#include <memory>

namespace {

QString bomEncoding(const QByteArray &bytes)
{
    const auto starts = [&bytes](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : mark) {
            if (static_cast<unsigned char>(bytes[i++]) != c)
                return false;
        }
        return true;
    };
    // UTF-32 LE's mark begins with UTF-16 LE's: test it first.
    if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x00, 0x00, 0xFE, 0xFF}))
        return QStringLiteral("utf-32");
    if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF}))
        return QStringLiteral("utf-16");
    return {};
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder reports errors once the text has been made.
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString detectorGuess(const QByteArray &bytes)
{
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                            &uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.constData(), size_t(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QString::fromLatin1(uchardet_get_charset(detector.get()));
}

std::optional<QString> strict(QStringDecoder &decoder, const QByteArray &bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The detector's guesses of one Western single-byte code page: on a line or two of Chinese
// it often names one of these (or nothing), so they are weighed against GB18030.
bool isLatinGuess(const QString &upper)
{
    return upper.startsWith(QLatin1String("ISO-8859-")) || upper.startsWith(QLatin1String("WINDOWS-125"))
        || upper.startsWith(QLatin1String("MAC-"));
}

// The text of bytes in a double-byte Chinese encoding, when they decode without an error and
// to nothing a subtitle never holds (private-use or unassigned code points, control
// characters but line ends and tabs).
std::optional<QString> cleanly(const char *encoding, const QByteArray &bytes)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    auto text = strict(decoder, bytes);
    if (!text)
        return std::nullopt;
    for (const QChar c : std::as_const(*text)) {
        const auto category = c.category();
        if (category == QChar::Other_PrivateUse || category == QChar::Other_NotAssigned
            || (category == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t'))
            return std::nullopt;
    }
    return text;
}

// Every byte above ASCII pairs with the next into a character of GB2312's area (both bytes
// 0xA1 to 0xFE), where the common Chinese characters and punctuation lie. Accented Latin text
// read as GBK pairs a letter with the plain letter after it, which never is.
bool withinGb2312Area(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80)
            continue;
        if (i + 1 >= bytes.size() || lead < 0xA1 || lead == 0xFF)
            return false;
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        if (trail < 0xA1 || trail == 0xFF)
            return false;
    }
    return true;
}

// Bytes that are not UTF-8 and that the detector could not place, or placed in a Western
// code page: read as GBK where that is plainly Chinese; otherwise by the interface language,
// a Chinese one trying GB18030 and Big5 before Windows-1252.
QString fallback(const QByteArray &bytes, const QString &guess)
{
    if (withinGb2312Area(bytes) && cleanly("GB18030", bytes))
        return QStringLiteral("gbk");
    if (!guess.isEmpty())
        return guess;
    if (Language::isChinese()) {
        if (cleanly("GB18030", bytes))
            return QStringLiteral("gbk");
        if (cleanly("Big5", bytes))
            return QStringLiteral("BIG5");
    }
    return QStringLiteral("WINDOWS-1252");
}

} // namespace

namespace SubtitleText {

QString detectEncoding(const QByteArray &bytes)
{
    if (const QString bom = bomEncoding(bytes); !bom.isEmpty())
        return bom;
    if (isUtf8(bytes))
        return QStringLiteral("utf-8");
    const QString guess = detectorGuess(bytes);
    const QString upper = guess.toUpper();
    if (upper == QLatin1String("GBK") || upper == QLatin1String("GB18030") || upper == QLatin1String("GB2312"))
        return QStringLiteral("gbk");
    if (guess.isEmpty() || isLatinGuess(upper))
        return fallback(bytes, guess);
    return guess;
}

std::optional<QString> decode(const QByteArray &bytes)
{
    const QString name = detectEncoding(bytes);
    if (name == QLatin1String("utf-32") || name == QLatin1String("utf-16")) {
        // The mark tells the byte order.
        QStringDecoder decoder(name == QLatin1String("utf-32") ? QStringDecoder::Utf32 : QStringDecoder::Utf16,
                               QStringDecoder::Flag::Stateless);
        return strict(decoder, bytes);
    }
    if (name == QLatin1String("gbk")) {
        // GB18030 is a superset of GBK and decodes every GBK file alike.
        QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
        if (auto text = strict(decoder, bytes))
            return text;
    } else if (!name.isEmpty() && name != QLatin1String("utf-8") && name.compare(QLatin1String("ASCII"), Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
        if (auto text = strict(decoder, bytes))
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return strict(utf8, bytes);
}

} // namespace SubtitleText
