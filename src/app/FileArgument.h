#pragma once

#include "core/FolderPlayList.h"

#include <QString>

// `tarvix FILE`: a local path or an http(s) address given at start (or handed over by a later
// start) opens its player above the current screen, as a file opened from a folder browser
// would. A local file's play list is the videos (or songs, or photos) of its folder, filtered
// and ordered as that browser shows them.
namespace FileArgument {

// The argument made independent of the working folder: an address or file:// URL as given, a
// path made absolute against workingDir.
QString normalized(const QString &argument, const QString &workingDir);

// What the players are opened with. A local file that its folder's listing does not show as
// media (or that does not exist) becomes a one-item video list: the player then plays it or
// shows why it cannot.
FileChoice choiceFor(const QString &argument);

// Opens the player for the argument above the current screen; Back returns to that screen.
void open(const QString &argument);

} // namespace FileArgument
