#pragma once

#include <QMetaType>

// The screens one screen can open. Screens never construct each other: they ask the
// navigator for a screen by this name (with its arguments in a QVariant), and the
// application root makes it.
enum class Screen {
    Settings,
    TvPlayer,
    TvSources,         // argument: TvSourcesOrigin
    ChannelListAdd,
    ChannelListEdit,   // argument: the MyChannelList to rename
    MoviesSources,     // argument: LibraryOrigin
    MusicSources,      // argument: LibraryOrigin
    MovieHome,         // argument: the NetworkFolder of the account
    MovieSearch,       // argument: the NetworkFolder of the account
    MusicHome,
    NetworkFolder,     // argument: BrowseFolder
    LocalFolder,       // argument: BrowseFolder
    SourceRename,      // argument: the NetworkFolder to rename; result: the renamed record
    FolderPicker,      // result: the chosen local folder's path (QString)
    WebdavList,        // result: the chosen WebDAV folder as a NetworkFolder
    WebdavAdd,         // result: the new server's NetworkFolder
    WebdavSelectFolder, // argument: BrowseFolder of the server (source) and folder
    MediaServerAdd,    // argument: "Emby" or "Jellyfin"; result: the signed-in account
    FileVideoPlayer,   // argument: FileChoice
    AudioPlayer,       // argument: FileChoice
    PhotoViewer,       // argument: FileChoice
};

// Where a library sources screen was opened from: the home screen (choosing a source opens
// it in place of the screen) or a browser's switch button (it announces the source and closes).
enum class LibraryOrigin { Home, Player };
Q_DECLARE_METATYPE(LibraryOrigin)

// Where the channel-list sources screen was opened from: the home screen (activating a list
// replaces it by the player) or the channel menu (it announces the new list and closes).
enum class TvSourcesOrigin { Home, Menu };
Q_DECLARE_METATYPE(TvSourcesOrigin)
