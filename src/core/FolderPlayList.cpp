#include "core/FolderPlayList.h"

#include "core/WebdavAddress.h"

#include <algorithm>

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
    const QString tail = u'.' + FileKinds::extensionOf(name).toLower();
    const qsizetype at = name.indexOf(tail);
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
        item.id = QString::number(result.size());
        item.name = e.name;
        item.url = locationOf(e);
        if (!subtitles.isEmpty()) {
            const QString base = baseName(e.name);
            for (const JSubtitle &s : subtitles) {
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

void FolderPlayList::sortByName(QList<Item> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        const QString &x = *a.name;
        const QString &y = *b.name;
        // UTF-16 order puts surrogate pairs below U+E000..U+FFFF; compare whole code points.
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < x.size() && j < y.size()) {
            char32_t cx = x[i].unicode();
            char32_t cy = y[j].unicode();
            if (QChar::isHighSurrogate(cx) && i + 1 < x.size() && x[i + 1].isLowSurrogate()) {
                cx = QChar::surrogateToUcs4(x[i], x[i + 1]);
                ++i;
            }
            if (QChar::isHighSurrogate(cy) && j + 1 < y.size() && y[j + 1].isLowSurrogate()) {
                cy = QChar::surrogateToUcs4(y[j], y[j + 1]);
                ++j;
            }
            if (cx != cy)
                return cx < cy;
            ++i;
            ++j;
        }
        return i == x.size() && j < y.size();
    });
}

FileChoice FolderPlayList::choose(const QList<FolderEntry> &entries, const FolderEntry &chosen) const
{
    FileChoice choice;
    choice.kind = FileKinds::kindOf(chosen.path, m_origin);
    choice.location = locationOf(chosen);
    QStringList locations;
    switch (choice.kind) {
    case FileKind::Photo:
        choice.photos = photos(entries);
        locations = choice.photos;
        break;
    case FileKind::Video:
        choice.items = items(entries, FileKinds::videoList, subtitles(entries));
        sortByName(choice.items);
        break;
    case FileKind::Audio:
        choice.items = items(entries, FileKinds::audioList);
        break;
    default:
        return choice;
    }
    for (const Item &item : std::as_const(choice.items))
        locations.append(*item.url);
    if (locations.size() >= 2)
        choice.index = std::max<qsizetype>(0, locations.indexOf(choice.location));
    return choice;
}
