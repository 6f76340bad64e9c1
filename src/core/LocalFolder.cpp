#include "core/LocalFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace LocalFolder {

Listing list(const QString &path)
{
    Listing listing;
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir() || !folder.isReadable()) {
        listing.ok = false;
        return listing;
    }
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        FolderEntry e;
        e.path = info.filePath();
        e.name = info.fileName();
        e.isFolder = info.isDir();
        e.isLink = info.isSymLink();
        e.size = info.isFile() ? info.size() : 0;
        e.modified = info.lastModified();
        listing.entries.append(e);
    }
    return listing;
}

QString folderName(const QString &path)
{
    const QChar separator = path.contains(u'\\') ? u'\\' : u'/';
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(separator))
        trimmed.chop(1);
    const QString last = trimmed.section(separator, -1);
    return last.isEmpty() ? trimmed : last;
}

} // namespace LocalFolder
