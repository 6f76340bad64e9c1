#include "core/FileKinds.h"

#include "tool/Formatting.h"

namespace FileKinds {

QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? path : path.mid(dot + 1);
}

bool listTest(const QString &list, const QString &extension)
{
    return list.contains(extension);
}

bool isHidden(const FolderEntry &entry)
{
    return entry.name.startsWith(u'.') || entry.name.endsWith(QLatin1String(".db"));
}

bool passesAreaFilter(const FolderEntry &entry, const QString &areaKind)
{
    if (entry.isFolder)
        return true;
    if (areaKind == QLatin1String("Movie"))
        return listTest(videoList, extensionOf(entry.path));
    if (areaKind == QLatin1String("Music"))
        return listTest(audioList, extensionOf(entry.path));
    return true;
}

bool isShown(const FolderEntry &entry, const QString &areaKind)
{
    return !isHidden(entry) && passesAreaFilter(entry, areaKind);
}

QList<FolderEntry> shownEntries(const QList<FolderEntry> &entries, const QString &areaKind)
{
    QList<FolderEntry> shown;
    for (const FolderEntry &e : entries) {
        if (isShown(e, areaKind))
            shown.append(e);
    }
    return shown;
}

QString rowDetail(const FolderEntry &entry, Origin origin)
{
    const bool plainFile = !entry.isFolder && (origin == Origin::Webdav || !entry.isLink);
    return plainFile ? formatFileSize(entry.size) : formatDate(entry.modified);
}

FileKind kindOf(const QString &path, Origin origin)
{
    if (origin == Origin::Webdav && path.endsWith(QLatin1String(".apk")))
        return FileKind::Installer;
    const QString extension = extensionOf(path).toLower();
    if (extension.isEmpty())
        return FileKind::None;
    if (origin == Origin::Local && extension == QLatin1String("apk"))
        return FileKind::Installer;
    if (listTest(photoList, extension))
        return FileKind::Photo;
    if (listTest(videoList, extension))
        return FileKind::Video;
    if (listTest(audioList, extension))
        return FileKind::Audio;
    return FileKind::Unsupported;
}

bool isOfList(const QString &path, const QString &list)
{
    const QString extension = extensionOf(path).toLower();
    return !extension.isEmpty() && listTest(list, extension);
}

} // namespace FileKinds
