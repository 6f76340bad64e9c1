#pragma once

#include "controls/Screen.h"
#include "models/BrowseFolder.h"
#include "models/NetworkFolder.h"

#include <QString>

// The screens one feature opens of another. Each feature declares the rest of its screens in
// its own Screens.h; the application root binds them all to their pages. Inside the
// namespace, NetworkFolder and LocalFolder name screens; the record is ::NetworkFolder.
namespace Screen {

// The sources of a library area (LibrarySettingPage), opened from the home screen: the
// source chosen opens in place of the screen.
struct MoviesSources : Declaration<NoArgument, NoResult> {};
struct MusicSources : Declaration<NoArgument, NoResult> {};
// The same screens opened by a browser's switch button: they close with the source chosen,
// already made the area's current one.
struct MoviesSourceChoice : Declaration<NoArgument, ::NetworkFolder> {};
struct MusicSourceChoice : Declaration<NoArgument, ::NetworkFolder> {};

// LocalFilesPage and NetworkFilesPage: a folder of a local or a WebDAV source.
struct LocalFolder : Declaration<BrowseFolder, NoResult> {};
struct NetworkFolder : Declaration<BrowseFolder, NoResult> {};

// The movie home of a media server, opened with the account (its saved source).
struct MovieHome : Declaration<::NetworkFolder, NoResult> {};
// The music preview (MusicHomePage): built-in sample albums, no source.
struct MusicHome : Declaration<NoArgument, NoResult> {};
// The sign-in of a media server, opened with its kind ("Emby" or "Jellyfin"); closes with
// the signed-in account as a source. Without a page the sources screens do not offer it.
struct MediaServerAdd : Declaration<QString, ::NetworkFolder> {};

} // namespace Screen
