#pragma once

#include <QJsonObject>
#include <QString>

// One album of the music preview screens.
struct Music final {
    QString name;
    QString image;    // URL of the cover
    QString auther;   // the artist

    // Compact JSON text {"name":…,"image":…,"auther":…}.
    QString toJson() const;
    // Each key as text; null, a missing key or any other type reads as "".
    static Music fromJson(const QJsonObject &object);

    bool operator==(const Music &) const = default;
};
