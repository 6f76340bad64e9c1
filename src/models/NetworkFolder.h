#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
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

    // A source list as stored: a compact JSON array in list order.
    static QString listToJson(const QList<NetworkFolder> &folders);
    // Each object element by fromJson, in array order; other elements are skipped.
    static QList<NetworkFolder> listFromJson(const QJsonArray &array);

    // The values of `protocol` and `type`.
    static inline const QString localFolder = QStringLiteral("LocalFolder");
    static inline const QString webdav = QStringLiteral("Webdav");
    static inline const QString emby = QStringLiteral("Emby");
    static inline const QString jellyfin = QStringLiteral("Jellyfin");
    static inline const QString movie = QStringLiteral("Movie");
    static inline const QString music = QStringLiteral("Music");

    bool isProtocol(const QString &value) const { return protocol == value; }

    bool operator==(const NetworkFolder &) const = default;
};
