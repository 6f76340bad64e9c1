#pragma once

#include "models/JSubtitle.h"
#include "models/People.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One playable or browsable entry: a media server's item (movie, series, episode, library
// view, home tab) or a file of a local or WebDAV folder. Texts are optional (absent is distinct
// from empty) and hold the server's values unchanged; the numbers read 0 when absent.
// A file entry made by a folder browser fills only id, name, url and, for a video, subtitles.
struct Item final {
    std::optional<QString> id;             // server id; for a file its running number as text
    std::optional<QString> type;           // "Movie", "Series", "Episode", ..., or a home tab kind
    std::optional<QString> name;           // shown name; for a file its file name
    std::optional<QString> image;          // tag of the primary image
    std::optional<QString> backImage;      // tag of the backdrop image
    std::optional<QString> year;           // production year in decimal, or ""
    std::optional<QString> area;           // production countries joined with ","
    std::optional<QString> genres;         // genre names joined with ","
    std::optional<QString> director;
    std::optional<QString> actors;         // at most two names joined with ","
    std::optional<QString> intro;
    QList<People> people;                  // at most 8
    std::optional<QString> seriesName;
    std::optional<QString> seriesId;
    std::optional<QString> seasonName;
    std::optional<QString> seasonId;
    int indexNumber = 0;                   // episode number
    std::optional<QString> mediaSourceId;
    std::optional<QString> url;            // stream URL, local path, or http(s) URL of a file
    QList<JSubtitle> subtitles;
    qint64 playbackPositionTicks = 0;      // saved position in ticks of 100 ns
    double playedFraction = 0;             // 0 to 1
    bool played = false;                   // the user has watched it (a folder: all of it)
    int unplayedCount = 0;                 // a series or season: its episodes not watched

    // Compact JSON text with every field under its own name, in the order above; absent texts
    // as null, people and subtitles as arrays of their objects.
    QString toJson() const;
    // Texts as text (null, missing or any other type reads as absent); numbers as numbers
    // (anything else reads as 0); arrays of objects, other elements skipped.
    static Item fromJson(const QJsonObject &object);

    bool operator==(const Item &) const = default;
};
