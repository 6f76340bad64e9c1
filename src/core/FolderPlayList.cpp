/*
 * Turns a chosen folder entry into what a player needs: its kind, its location, and the play list
 * of its siblings of that kind with the chosen file's index. Locations are the path for local
 * folders and a URL built from the base address for WebDAV. choose filters the listing through
 * FileKinds, builds the photo list or the items, and attaches subtitles to videos.
 */
#include "core/FolderPlayList.h"

#include "core/WebdavAddress.h"

using FileKinds::FileKind;

FolderPlayList::FolderPlayList(FileKinds::Origin origin, const QString &baseAddress)
    : m_origin(origin)
    , m_baseAddress(baseAddress)
{
}

FolderPlayList FolderPlayList::local()
{
    return FolderPlayList(FileKinds::Origin::Local, {});
}

FolderPlayList FolderPlayList::webdav(const QString &clientAddress)
{
    // The base address is computed once from the client address and reused by every locationOf
    // call.
    return FolderPlayList(FileKinds::Origin::Webdav,
                          WebdavAddress::baseAddress(WebdavAddress::clientAddress(clientAddress)));
}

QString FolderPlayList::locationOf(const FolderEntry &entry) const
{
    if (m_origin == FileKinds::Origin::Local)
        return entry.path;
    return WebdavAddress::fileUrl(m_baseAddress, entry.path);
}

QList<JSubtitle> FolderPlayList::subtitles(const QList<FolderEntry> &entries) const
{
    // Local and WebDAV folders accept different subtitle extension lists.
    const QString &list = m_origin == FileKinds::Origin::Local ? FileKinds::localSubtitleList
                                                                : FileKinds::webdavSubtitleList;
    QList<JSubtitle> result;
    for (const FolderEntry &e : entries) {
        if (!e.isFolder && FileKinds::isOfList(e.path, list))
            result.append(JSubtitle{e.name, locationOf(e)});
    }
    return result;
}

QString FolderPlayList::baseName(const QString &name)
{
    // Example: "Ep1.MKV" gives the tail ".MKV", found at 3, so the result is "Ep1".
    // "a.mp4.old.mp4" gives "a", since the first occurrence counts. A name without a "." gives the
    // tail ".", which is not found, so the whole name is returned.
    const QString tail = u'.' + FileKinds::extensionOf(name);
    const qsizetype at = name.indexOf(tail, 0, Qt::CaseInsensitive);
    return at < 0 ? name : name.left(at);
}

QList<Item> FolderPlayList::items(const QList<FolderEntry> &entries, const QString &list,
                                  const QList<JSubtitle> &subtitles) const
{
    QList<Item> result;
    for (const FolderEntry &e : entries) {
        if (e.isFolder || !FileKinds::isOfList(e.path, list))
            continue;
        Item item;
        // id is the item's 0-based place among the items produced, not its place in the listing.
        item.id = QString::number(result.size());
        item.name = e.name;
        item.url = locationOf(e);
        if (!subtitles.isEmpty()) {
            const QString base = baseName(e.name);
            for (const JSubtitle &s : subtitles) {
                // A subtitle matches when its title contains the base name, case-sensitively; one
                // subtitle can attach to several videos.
                if (s.displayTitle.contains(base))
                    item.subtitles.append(s);
            }
        }
        result.append(item);
    }
    return result;
}

QStringList FolderPlayList::photos(const QList<FolderEntry> &entries) const
{
    QStringList result;
    for (const FolderEntry &e : entries) {
        if (!e.isFolder && FileKinds::isOfList(e.path, FileKinds::photoList))
            result.append(locationOf(e));
    }
    return result;
}

FileChoice FolderPlayList::choose(const QList<FolderEntry> &entries, const FolderEntry &chosen,
                                  const QString &areaKind) const
{
    FileChoice choice;
    choice.kind = FileKinds::kindOf(chosen.path, m_origin);
    choice.location = locationOf(chosen);
    QStringList locations;
    switch (choice.kind) {
    case FileKind::Photo:
        // Play lists come from the shown entries, so they follow the listing's order and area
        // filter.
        choice.photos = photos(FileKinds::shownEntries(entries, areaKind));
        locations = choice.photos;
        break;
    case FileKind::Video:
        choice.items = items(FileKinds::shownEntries(entries, areaKind), FileKinds::videoList,
                             subtitles(FileKinds::visibleEntries(entries)));
        break;
    case FileKind::Audio:
        choice.items = items(FileKinds::shownEntries(entries, areaKind), FileKinds::audioList);
        break;
    // Other kinds get no play list, and the index stays 0.
    default:
        return choice;
    }
    // For photos items is empty, so locations is just the photo list.
    for (const Item &item : std::as_const(choice.items))
        locations.append(*item.url);
    // A list of one keeps index 0. A chosen file missing from the list makes indexOf return -1,
    // which is clamped to 0.
    if (locations.size() >= 2)
        choice.index = std::max<qsizetype>(0, locations.indexOf(choice.location));
    return choice;
}
