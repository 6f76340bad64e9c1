#pragma once

#include <QJsonObject>
#include <QString>

// One person of a media-server item: an actor, a director, ...
struct People final {
    QString id;
    QString name;
    QString type;              // "Actor", "Director", ...
    QString primaryImageTag;   // tag of the person's picture

    // Compact JSON text {"id":…,"name":…,"type":…,"primaryImageTag":…}, keys in this order.
    QString toJson() const;
    // Each key as text; null, a missing key or any other type reads as "".
    static People fromJson(const QJsonObject &object);

    bool operator==(const People &) const = default;
};
