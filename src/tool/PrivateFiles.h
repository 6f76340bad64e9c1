#pragma once

#include <QString>

class QFileDevice;

// What the program writes under the user's folders is the user's alone: folders 0700, files
// 0600, whatever the umask. Rights are only ever taken away from group and others: a right the
// owner took away (a folder made read-only) is never given back. Any thread.
namespace PrivateFiles {

// Makes the folder and its missing parents, each readable by the owner alone; an existing
// folder is narrowed. False when the folder is not there afterwards.
bool makeFolder(const QString &path);

// Takes every right of group and others away from an existing file or folder and leaves the
// owner's as they are. False when its rights could not be changed.
bool narrowToOwner(const QString &path);

// Opens a file (a QFile or a QSaveFile) for writing and makes it readable and writable by its
// owner alone before anything is written. False when either fails (a QSaveFile is then
// cancelled: committing it fails).
bool openForWriting(QFileDevice &file);

} // namespace PrivateFiles
