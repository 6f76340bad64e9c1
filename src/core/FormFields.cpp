/*
 * Splits a multipart/form-data body into name/value pairs, using the boundary taken from the
 * content type. It walks from delimiter to delimiter. Each part must open with CRLF, hold headers
 * ending in a blank line and carry a quoted name parameter. Any break in that shape discards
 * everything, and only a closing "--" delimiter returns the fields.
 */
#include "core/FormFields.h"

#include <QRegularExpression>

namespace FormFields {

std::optional<QList<std::pair<QString, QString>>> read(const QByteArray &contentType, const QByteArray &body)
{
    static const QRegularExpression boundaryParam(
        QStringLiteral("^multipart/form-data\\s*;.*\\bboundary=\"?([^\";]{1,70})\"?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = boundaryParam.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    static const QRegularExpression nameParam(QStringLiteral("\\bname=\"((?:[^\"\\\\]|\\\\.)*)\""));
    QList<std::pair<QString, QString>> fields;
    // A body that does not start with the delimiter gives -1, skips the loop and yields nullopt.
    qsizetype at = body.startsWith(delimiter) ? 0 : -1;
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return fields;
        // The count check runs as a part opens, so with maxFields 32 the 33rd part is refused.
        if (body.mid(at, 2) != "\r\n" || fields.size() >= maxFields)
            return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (headEnd < 0 || next < 0 || headEnd > next)
            return std::nullopt;
        const auto name = nameParam.match(QString::fromUtf8(body.mid(at, headEnd - at)));
        if (!name.hasMatch())
            return std::nullopt;
        // The value runs from after the blank line up to the CRLF that precedes the next
        // delimiter, so that CRLF is not part of the value.
        fields.append({name.captured(1), QString::fromUtf8(body.mid(headEnd + 4, next - headEnd - 4))});
        at = next + 2;
    }
    return std::nullopt;
}

} // namespace FormFields
