#pragma once

#include "controls/Screen.h"
#include "core/FolderPlayList.h"
#include "models/BrowseFolder.h"
#include "models/NetworkFolder.h"

#include <QString>

// Where a library sources screen was opened from: the home screen (choosing a source opens
// it in place of the screen) or a browser's switch button (it announces the source and closes).
enum class LibraryOrigin { Home, Player };

// The screens of local and WebDAV files. Inside the namespace, NetworkFolder and LocalFolder
// name screens; the record is ::NetworkFolder.
namespace Screen {

// MoviesSettingPage and MusicSettingPage: the sources of a library area.
struct MoviesSources {
    using Argument = LibraryOrigin;
    using Result = NoResult;
};
struct MusicSources {
    using Argument = LibraryOrigin;
    using Result = NoResult;
};

// LocalFilesPage and NetworkFilesPage: a folder of a local or a WebDAV source.
struct LocalFolder {
    using Argument = BrowseFolder;
    using Result = NoResult;
};
struct NetworkFolder {
    using Argument = BrowseFolder;
    using Result = NoResult;
};

// WebdavEditPage: opened with a saved source, closes with it renamed.
struct SourceRename {
    using Argument = ::NetworkFolder;
    using Result = ::NetworkFolder;
};

// FolderPickerPage: closes with the chosen local folder's path.
struct FolderPicker {
    using Argument = NoArgument;
    using Result = QString;
};

// WebdavListPage: closes with the chosen folder of a server as a "Webdav" source.
struct WebdavList {
    using Argument = NoArgument;
    using Result = ::NetworkFolder;
};

// WebdavAddPage: closes with the new server.
struct WebdavAdd {
    using Argument = NoArgument;
    using Result = ::NetworkFolder;
};

// WebdavSelectFolderPage: opened with a folder of a server (the root: source and its path),
// closes with the folder chosen on it or on a page below it.
struct WebdavSelectFolder {
    using Argument = BrowseFolder;
    struct Result {
        QString path;
        QString name;
    };
};

// FileVideoPlayerPage, AudioPlayerPage and PhotoSwiper: the chosen file and its play list.
struct FileVideoPlayer {
    using Argument = FileChoice;
    using Result = NoResult;
};
struct AudioPlayer {
    using Argument = FileChoice;
    using Result = NoResult;
};
struct PhotoViewer {
    using Argument = FileChoice;
    using Result = NoResult;
};

// Screens of the media-server libraries that the sources screens and the home screen lead
// to. The program has no pages for them yet, so they cannot be opened.
// The movie home of an account (its saved source).
struct MovieHome {
    using Argument = ::NetworkFolder;
    using Result = NoResult;
};
struct MusicHome {
    using Argument = NoArgument;
    using Result = NoResult;
};
// The sign-in of a media server, opened with its kind ("Emby" or "Jellyfin"); closes with
// the signed-in account as a source.
struct MediaServerAdd {
    using Argument = QString;
    using Result = ::NetworkFolder;
};

} // namespace Screen
