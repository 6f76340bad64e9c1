#pragma once

#include <QJsonObject>
#include <QString>

// One season of a series.
struct Season final {
    QString id;
    QString name;

    // Compact JSON text {"id":…,"name":…}.
    QString toJson() const;
    // Each key as text; null, a missing key or any other type reads as "".
    static Season fromJson(const QJsonObject &object);

    bool operator==(const Season &) const = default;
};
