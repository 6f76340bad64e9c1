#pragma once

#include <QJsonObject>
#include <QString>

// One song of the music preview screens.
struct MusicItem final {
    QString name;
    QString url;

    // Compact JSON text {"name":…,"url":…}.
    QString toJson() const;
    // Each key as text; null, a missing key or any other type reads as "".
    static MusicItem fromJson(const QJsonObject &object);

    bool operator==(const MusicItem &) const = default;
};
