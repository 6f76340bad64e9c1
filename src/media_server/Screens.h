#pragma once

#include "controls/Screen.h"
#include "models/Item.h"
#include "models/Music.h"
#include "models/NetworkFolder.h"
#include "screens/Screens.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the user changed of an item of a media server, once the server has taken it: a
// playback of it was reported stopped (its resume point), it was marked or unmarked as a
// favourite, or as watched. Screens that show such data load it again.
enum class UserDataChange { Played, Favorite, Watched };
using UserDataChanged = std::function<void(UserDataChange)>;

// An item of a media-server source, as a detail page is opened with it, and what the opener
// is told of the changes made there (none: nothing).
struct ServerItemChoice {
    ::NetworkFolder source;
    Item item;
    UserDataChanged changed;
};

// How far a media-server playback went: the item whose stop the server has taken and the
// position it reported.
struct PlaybackResult {
    QString itemId;
    qint64 positionMs = 0;
};

// What the media-server player is opened with: the item to play first, the title shown until
// the item changes, where the first item starts (none: from its beginning), the list the item
// belongs to (the movie alone, or the episodes of its season) with the item's index in it, and
// the source; and what the opener is told each time the server has taken the stop of an
// item (none: nothing), also after the player closed.
struct ServerPlayback {
    Item item;
    QString title;
    std::optional<qint64> startMs;
    QList<Item> items;
    int index = 0;
    ::NetworkFolder source;
    std::function<void(const PlaybackResult &)> played;
};

// The screens of the media-server libraries; those other features open are in
// screens/Screens.h. Those without a page cannot be opened (Navigator::canOpen).
namespace Screen {

// The search of a media server, opened with the account.
struct MovieSearch : Declaration<::NetworkFolder, NoResult> {};
// MovieDetailPage and SeriesDetailPage: one movie or series of a source.
struct MovieDetail : Declaration<ServerItemChoice, NoResult> {};
struct SeriesDetail : Declaration<ServerItemChoice, NoResult> {};
// ServerVideoPlayerPage: plays a movie or the episodes of a season; the opener learns how far
// it played through ServerPlayback::played.
struct ServerVideoPlayer : Declaration<ServerPlayback, NoResult> {};
// The music preview's search (MusicSearchPage) and an album (MusicDetailPage).
struct MusicSearch : Declaration<NoArgument, NoResult> {};
struct MusicDetail : Declaration<Music, NoResult> {};
// The same form as MediaServerAdd for a source whose session the server ended, opened with
// the source (its name, address and user filled in); closes with the account signed in again.
struct MediaServerSignIn : Declaration<::NetworkFolder, ::NetworkFolder> {};

} // namespace Screen
