#include "core/LocalFolder.h"

#include "platform/NativeNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace LocalFolder {

namespace {
FolderEntry entryOf(const NativeNames::Entry &e)
{
    return {NativeNames::fileUrl(e.nativePath), e.name, e.isDir, e.isLink, e.size, e.modified};
}
} // namespace

Listing list(const QString &path)
{
    Listing listing;
    // A folder whose own name is not UTF-8: everything in it is named by its real bytes.
    if (NativeNames::isFileUrl(path)) {
        const auto entries = NativeNames::list(NativeNames::nativePath(path), false);
        listing.ok = entries.has_value();
        listing.failure = listing.ok ? Failure::None : Failure::Missing;
        for (const NativeNames::Entry &e : entries.value_or(QList<NativeNames::Entry>()))
            listing.entries.append(entryOf(e));
        return listing;
    }
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir() || !folder.isReadable()) {
        listing.ok = false;
        // An existing folder that cannot be read is Unreadable; an empty path, or anything that is
        // not a folder, is Missing.
        listing.failure = !path.isEmpty() && folder.isDir() ? Failure::Unreadable : Failure::Missing;
        return listing;
    }
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!NativeNames::decodable(QFile::encodeName(info.fileName())))
            continue;   // listed below by its real bytes
        FolderEntry e;
        e.path = info.filePath();
        e.name = info.fileName();
        e.isFolder = info.isDir();
        e.isLink = info.isSymLink();
        // Folders and other entries that are not files get size 0.
        e.size = info.isFile() ? info.size() : 0;
        e.modified = info.lastModified();
        listing.entries.append(e);
    }
    for (const NativeNames::Entry &odd : NativeNames::list(QFile::encodeName(path), true).value_or(QList<NativeNames::Entry>()))
        listing.entries.append(entryOf(odd));
    return listing;
}

QString folderName(const QString &path)
{
    const QChar separator = path.contains(u'\\') ? u'\\' : u'/';
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(separator))
        trimmed.chop(1);
    const QString last = trimmed.section(separator, -1);
    // An empty last part, as for "/", falls back to the trimmed path.
    return last.isEmpty() ? trimmed : last;
}

} // namespace LocalFolder
