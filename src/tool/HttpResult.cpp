/*
 * Reads a result's body as JSON, or gives nothing on a parse error, and looks up reply headers,
 * returning the first one whose name matches regardless of case.
 */
#include "tool/HttpResult.h"

#include <QJsonParseError>

std::optional<QJsonDocument> HttpResult::json() const
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}
