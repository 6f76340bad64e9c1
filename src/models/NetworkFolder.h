#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One saved source: a local folder, a WebDAV folder or a media-server account.
// Every field is optional text; absent is distinct from empty.
struct NetworkFolder final {
    std::optional<QString> name;
    std::optional<QString> networkAddress;
    std::optional<QString> path;
    std::optional<QString> userName;
    std::optional<QString> password;
    std::optional<QString> auth;
    std::optional<QString> protocol;
    std::optional<QString> userID;
    std::optional<QString> token;
    std::optional<QString> type;

    // Compact JSON text with exactly the ten keys, in order; absent fields as null.
    QString toJson() const;
    // Each key as text or null; a missing key or any other JSON type reads as absent.
    static NetworkFolder fromJson(const QJsonObject &object);

    bool operator==(const NetworkFolder &) const = default;
};
