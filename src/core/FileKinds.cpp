/*
 * Classifies files by the extension of their last path segment, checked against dot-separated
 * extension lists. It also decides which folder entries a listing shows and in what order.
 * shownEntries and visibleEntries filter a listing and then sort it with sortListing. kindOf
 * decides what choosing a file does.
 */
#include "core/FileKinds.h"

#include "tool/Formatting.h"
#include "tool/Language.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace FileKinds {

namespace {
bool isInstaller(const QString &extension)
{
    // The comparison ignores case, so "APK" counts as well.
    return extension.compare(QLatin1String("apk"), Qt::CaseInsensitive) == 0;
}
} // namespace

QString extensionOf(const QString &path)
{
    // The name is what follows the last separator; a folder's path may end with one.
    QStringView name(path);
    // Trailing separators are stripped first so a folder's own name is read. Example:
    // "/a/b.tar.gz/" gives the name "b.tar.gz" and the extension "gz". With no separator, both
    // lastIndexOf calls give -1, so the name starts at 0.
    while (name.endsWith(u'/') || name.endsWith(u'\\'))
        name.chop(1);
    name = name.sliced(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.sliced(dot + 1).toString();
}

bool listTest(const QString &list, const QString &extension)
{
    // A dotted extension such as "mp4.mkv" could span two list entries, and an empty one matches
    // anywhere, so both are refused.
    if (extension.isEmpty() || extension.contains(u'.'))
        return false;
    // Every case-insensitive occurrence is tried. One counts only when it has a "." before it and
    // a "." or the end after it. Example: "p4" occurs in ".mp4" after "m", so it fails; "div" ends
    // the video list, so it passes.
    for (qsizetype at = list.indexOf(extension, 0, Qt::CaseInsensitive); at >= 0;
         at = list.indexOf(extension, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + extension.size();
        if (at > 0 && list[at - 1] == u'.' && (end == list.size() || list[end] == u'.'))
            return true;
    }
    return false;
}

bool isHidden(const FolderEntry &entry)
{
    // Both tests are case-sensitive.
    return entry.name.startsWith(u'.') || entry.name.endsWith(QLatin1String(".db"));
}

bool passesAreaFilter(const FolderEntry &entry, const QString &areaKind)
{
    if (entry.isFolder)
        return true;
    const QString extension = extensionOf(entry.path);
    // An installer package is listed in every area: choosing it is the one way to it.
    if (isInstaller(extension))
        return true;
    if (areaKind == QLatin1String("Movie"))
        return listTest(videoList, extension) || listTest(photoList, extension);
    if (areaKind == QLatin1String("Music"))
        return listTest(audioList, extension);
    return true;
}

bool isShown(const FolderEntry &entry, const QString &areaKind)
{
    return !isHidden(entry) && passesAreaFilter(entry, areaKind);
}

void sortListing(QList<FolderEntry> &entries)
{
    // A Chinese interface uses Chinese collation whatever the system locale is.
    QLocale locale = QLocale::system();
    if (Language::isChinese())
        locale = QLocale(QLocale::Chinese, QLocale::China);
    else if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);   // C compares bytes, not numbers
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One key per entry: a listing of many thousands sorts in a blink.
    struct Keyed {
        QCollatorSortKey key;
        FolderEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (FolderEntry &e : entries)
        keyed.push_back({collator.sortKey(e.name), std::move(e)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // Folders sort before files whatever their names.
        if (a.entry.isFolder != b.entry.isFolder)
            return a.entry.isFolder;
        if (const int order = a.key.compare(b.key))
            return order < 0;
        // Names the collator ranks equal, such as "a" and "A", fall back to code-point order, so
        // the result does not depend on the input order.
        return a.entry.name < b.entry.name;
    });
    // The entries were moved into keyed, so each slot is reassigned from its sorted element; the
    // two sizes match.
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i] = std::move(keyed[size_t(i)].entry);
}

QList<FolderEntry> shownEntries(const QList<FolderEntry> &entries, const QString &areaKind)
{
    QList<FolderEntry> shown;
    for (const FolderEntry &e : entries) {
        if (isShown(e, areaKind))
            shown.append(e);
    }
    sortListing(shown);
    return shown;
}

QList<FolderEntry> visibleEntries(const QList<FolderEntry> &entries)
{
    QList<FolderEntry> visible;
    for (const FolderEntry &e : entries) {
        if (!isHidden(e))
            visible.append(e);
    }
    sortListing(visible);
    return visible;
}

QString rowDetail(const FolderEntry &entry, Origin origin)
{
    // For WebDAV isLink is ignored, so every WebDAV file shows its size; a local link shows only
    // the date.
    const bool plainFile = !entry.isFolder && (origin == Origin::Webdav || !entry.isLink);
    const QString date = formatDate(entry.modified);
    if (!plainFile)
        return date;
    const QString size = formatFileSize(entry.size);
    // Three spaces separate size and date; without a date the size stands alone.
    return date.isEmpty() ? size : size + QStringLiteral("   ") + date;
}

// The origin does not affect the result. Examples: "clip.MP4" gives Video, "notes.txt" gives
// Unsupported and "README" gives None.
FileKind kindOf(const QString &path, Origin)
{
    const QString extension = extensionOf(path);
    if (extension.isEmpty())
        return FileKind::None;
    if (isInstaller(extension))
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
    return listTest(list, extensionOf(path));
}

} // namespace FileKinds
