#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Compact JSON text with members in a fixed order. QJsonObject sorts its keys, but stored
// records and printed lists keep the order their format fixes, so records write themselves
// through these helpers. Reading goes through QJsonDocument as usual.
namespace JsonText {

// A JSON string literal: quotes, backslash and control characters escaped, the rest as is.
QString quote(const QString &text);

// A JSON string literal, or null when absent.
QString quoteOrNull(const std::optional<QString> &text);

// {"k1":v1,"k2":v2} from keys and raw JSON values, in the given order.
QString object(const std::vector<std::pair<QString, QString>> &members);

// [v1,v2] from raw JSON values.
QString array(const QStringList &values);

} // namespace JsonText
