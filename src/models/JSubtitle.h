#pragma once

#include <QJsonObject>
#include <QString>

// One external subtitle file of a video item.
struct JSubtitle final {
    QString displayTitle;   // shown in the players' subtitle menu
    QString url;            // an absolute local path, or an http(s) URL

    // Compact JSON text {"displayTitle":…,"url":…}.
    QString toJson() const;
    // Each key as text; null, a missing key or any other type reads as "".
    static JSubtitle fromJson(const QJsonObject &object);

    bool operator==(const JSubtitle &) const = default;
};
