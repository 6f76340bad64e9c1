#pragma once

#include "core/FolderEntry.h"

#include <QList>
#include <QString>

// Listing of one local folder, one level, in the order the file system gives.
namespace LocalFolder {

enum class Failure {
    None,
    Missing,      // nothing at the path, or not a folder
    Unreadable,   // a folder that may not be read
};

struct Listing {
    QList<FolderEntry> entries;   // every entry, hidden ones included
    bool ok = true;               // false when the folder could not be read
    Failure failure = Failure::None;
};

// Folders are entries that are directories, links followed. A name that is not valid UTF-8
// is listed with U+FFFD in place of its odd bytes, and its path is a file:// URL of its real
// bytes (the players open it as that file). Any thread.
Listing list(const QString &path);

// The name of a chosen folder: its last path component, by "\\" when the path holds one,
// else by "/"; a trailing separator is ignored. The path itself is kept as chosen.
QString folderName(const QString &path);

} // namespace LocalFolder
