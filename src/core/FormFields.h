#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reads a multipart/form-data body, as the update backend receives it: the parts' names and
// values in their sequence. Nothing when the content type is not multipart/form-data with a
// boundary, or the body does not follow it to the closing delimiter; more than maxFields
// parts are refused too. Any thread.
namespace FormFields {

inline constexpr int maxFields = 32;

std::optional<QList<std::pair<QString, QString>>> read(const QByteArray &contentType, const QByteArray &body);

} // namespace FormFields
