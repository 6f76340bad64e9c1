#pragma once

#include "core/FolderEntry.h"

#include <QList>
#include <QString>

// Listing of one local folder, one level, in the order the file system gives.
namespace LocalFolder {

struct Listing {
    QList<FolderEntry> entries;   // every entry, hidden ones included
    bool ok = true;               // false when the folder could not be read
};

// Folders are entries that are directories, links followed. Any thread.
Listing list(const QString &path);

// The name of a chosen folder: its last path component, by "\\" when the path holds one,
// else by "/"; a trailing separator is ignored. The path itself is kept as chosen.
QString folderName(const QString &path);

} // namespace LocalFolder
