#pragma once

#include "controls/Screen.h"
#include "core/FolderPlayList.h"
#include "models/BrowseFolder.h"
#include "models/NetworkFolder.h"
#include "screens/Screens.h"

#include <QString>

// A folder chosen on a WebDAV server: its path on the server and its name.
struct WebdavFolderChoice {
    QString path;
    QString name;
};

// The screens of local and WebDAV files; those other features open are in screens/Screens.h.
namespace Screen {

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

} // namespace Screen
