#pragma once

#include <QJsonObject>
#include <QString>

// What a media server offers beyond browsing and playing, decided by what it says of itself in
// its public system information (GET /System/Info/Public) and never by trying a route: a route
// a version lacks is not asked for at all. Jellyfin names itself ("ProductName" "Jellyfin
// Server"); a server that answers without a product name is Emby.
//   quickConnect   Jellyfin 10.9 and later (the POST form of the sign-in by code)
//   trickplay      Jellyfin 10.9 and later (tile sheets); Emby 4.8 and later (BIF thumbnails)
//   mediaSegments  Jellyfin 10.10 and later
//   chapterMarkers Emby 4.8 and later (intro and credit markers among the chapters)
//   nextUp, playedMarks  every server (both dialects have the routes)
// A version that cannot be read (absent, empty, not dotted numbers) gives none of the
// version-gated features. A cheap value.
struct ServerFeatures {
    enum class Product { Unknown, Emby, Jellyfin };

    Product product = Product::Unknown;
    QString version;
    bool quickConnect = false;
    bool trickplay = false;
    bool mediaSegments = false;
    bool chapterMarkers = false;
    bool nextUp = true;
    bool playedMarks = true;

    // The features of the server whose public information is info.
    static ServerFeatures fromPublicInfo(const QJsonObject &info);
    // Whether a dotted version ("10.9.11", "4.8.10.0") is at least major.minor; false when it
    // cannot be read.
    static bool atLeast(const QString &version, int major, int minor);

    bool operator==(const ServerFeatures &) const = default;
};
