#pragma once

#include "controls/Screen.h"
#include "models/Item.h"
#include "models/Music.h"
#include "models/NetworkFolder.h"
#include "screens/Screens.h"

#include <QList>
#include <QString>

#include <optional>

// An item of a media-server source, as a detail page is opened with it.
struct ServerItemChoice {
    ::NetworkFolder source;
    Item item;
};

// What the media-server player is opened with: the item to play first, the title shown until
// the item changes, where the first item starts (none: from its beginning), the list the item
// belongs to (the movie alone, or the episodes of its season) with the item's index in it, and
// the source.
struct ServerPlayback {
    Item item;
    QString title;
    std::optional<qint64> startMs;
    QList<Item> items;
    int index = 0;
    ::NetworkFolder source;
};

// The screens of the media-server libraries; those other features open are in
// screens/Screens.h. Those without a page cannot be opened (Navigator::canOpen).
namespace Screen {

// The search of a media server, opened with the account.
struct MovieSearch : Declaration<::NetworkFolder, NoResult> {};
// MovieDetailPage and SeriesDetailPage: one movie or series of a source.
struct MovieDetail : Declaration<ServerItemChoice, NoResult> {};
struct SeriesDetail : Declaration<ServerItemChoice, NoResult> {};
// ServerVideoPlayerPage: plays a movie or the episodes of a season; the opener may act when
// it closes (the resume row reloads).
struct ServerVideoPlayer : Declaration<ServerPlayback, NoResult> {};
// The music preview's search (MusicSearchPage) and an album (MusicDetailPage).
struct MusicSearch : Declaration<NoArgument, NoResult> {};
struct MusicDetail : Declaration<Music, NoResult> {};
// The same form as MediaServerAdd for a source whose session the server ended, opened with
// the source (its name, address and user filled in); closes with the account signed in again.
struct MediaServerSignIn : Declaration<::NetworkFolder, ::NetworkFolder> {};

} // namespace Screen
