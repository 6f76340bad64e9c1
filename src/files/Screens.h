#pragma once

#include "controls/Screen.h"
#include "core/FolderPlayList.h"
#include "models/BrowseFolder.h"
#include "models/Item.h"
#include "models/Music.h"
#include "models/NetworkFolder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Where a library sources screen was opened from: the home screen (choosing a source opens
// it in place of the screen) or a browser's switch button (it announces the source and closes).
enum class LibraryOrigin { Home, Player };

// What the user changed of an item of a media server, once the server has taken it: a
// playback of it was reported stopped (its resume point), or it was marked or unmarked as a
// favourite. Screens that show such data load it again.
enum class UserDataChange { Played, Favorite };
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

// A folder chosen on a WebDAV server: its path on the server and its name.
struct WebdavFolderChoice {
    QString path;
    QString name;
};

// The screens of local and WebDAV files. Inside the namespace, NetworkFolder and LocalFolder
// name screens; the record is ::NetworkFolder.
namespace Screen {

// MoviesSettingPage and MusicSettingPage: the sources of a library area.
struct MoviesSources : Declaration<LibraryOrigin, NoResult> {};
struct MusicSources : Declaration<LibraryOrigin, NoResult> {};

// LocalFilesPage and NetworkFilesPage: a folder of a local or a WebDAV source.
struct LocalFolder : Declaration<BrowseFolder, NoResult> {};
struct NetworkFolder : Declaration<BrowseFolder, NoResult> {};


// FolderPickerPage: closes with the chosen local folder's path.
struct FolderPicker : Declaration<NoArgument, QString> {};

// WebdavListPage: closes with the chosen folder of a server as a "Webdav" source.
struct WebdavList : Declaration<NoArgument, ::NetworkFolder> {};

// WebdavAddPage: closes with the new server.
struct WebdavAdd : Declaration<NoArgument, ::NetworkFolder> {};

// WebdavSelectFolderPage: opened with a folder of a server (the root: source and its path),
// closes with the folder chosen on it or on a page below it.
struct WebdavSelectFolder : Declaration<BrowseFolder, WebdavFolderChoice> {};

// FileVideoPlayerPage, AudioPlayerPage and PhotoSwiper: the chosen file and its play list.
struct FileVideoPlayer : Declaration<FileChoice, NoResult> {};
struct AudioPlayer : Declaration<FileChoice, NoResult> {};
struct PhotoViewer : Declaration<FileChoice, NoResult> {};

// Screens of the media-server libraries that the sources screens and the home screen lead
// to. Those without a page cannot be opened (Navigator::canOpen).
// The movie home, opened with the account (its saved source).
struct MovieHome : Declaration<::NetworkFolder, NoResult> {};
// The search of a media server, opened with the account.
struct MovieSearch : Declaration<::NetworkFolder, NoResult> {};
// MovieDetailPage and SeriesDetailPage: one movie or series of a source.
struct MovieDetail : Declaration<ServerItemChoice, NoResult> {};
struct SeriesDetail : Declaration<ServerItemChoice, NoResult> {};
// ServerVideoPlayerPage: plays a movie or the episodes of a season; the opener learns how far
// it played through ServerPlayback::played.
struct ServerVideoPlayer : Declaration<ServerPlayback, NoResult> {};
// The music preview: MusicHomePage, its search (MusicSearchPage) and an album
// (MusicDetailPage). They show built-in sample albums and take no source.
struct MusicHome : Declaration<NoArgument, NoResult> {};
struct MusicSearch : Declaration<NoArgument, NoResult> {};
struct MusicDetail : Declaration<Music, NoResult> {};
// The sign-in of a media server, opened with its kind ("Emby" or "Jellyfin"); closes with
// the signed-in account as a source.
struct MediaServerAdd : Declaration<QString, ::NetworkFolder> {};
// The same form for a source whose session the server ended, opened with the source (its
// name, address and user filled in); closes with the account signed in again.
struct MediaServerSignIn : Declaration<::NetworkFolder, ::NetworkFolder> {};

} // namespace Screen
