/*
 * Reads and writes the saved source lists and each area's current source through one settings
 * store. Every change loads the whole list, edits it, and saves it back through save, or through
 * setCurrent for a current source. Both then hand the records that were stored before to
 * SourceSecrets. That lets the keyring drop the secrets of accounts that are gone and take the
 * secrets just saved.
 */
#include "core/SourceStore.h"

#include "core/LocalFolder.h"
#include "core/SourceSecrets.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

SourceStore::SourceStore(SettingsStore &store)
    : m_store(store)
{
}

QString SourceStore::areaKind(Area area)
{
    // Any area other than Movie maps to the music kind.
    return area == Area::Movie ? NetworkFolder::movie : NetworkFolder::music;
}

std::optional<SourceStore::Area> SourceStore::areaOf(const QString &areaKind)
{
    // Exact, case-sensitive match; any other text gives nullopt.
    if (areaKind == NetworkFolder::movie)
        return Area::Movie;
    if (areaKind == NetworkFolder::music)
        return Area::Music;
    return std::nullopt;
}

const QString &SourceStore::listKey(std::optional<Area> area)
{
    // nullopt selects the WebDAV server list, the form rename and remove use for servers.
    if (!area)
        return StoreKeys::networkFoldersWebdav;
    return *area == Area::Movie ? StoreKeys::networkFoldersMovie : StoreKeys::networkFoldersMusic;
}

QList<NetworkFolder> SourceStore::load(const QString &key) const
{
    const auto array = m_store.sealedArray(key);
    // A missing value, or one that cannot be unsealed, gives an empty list rather than an error.
    return array ? NetworkFolder::listFromJson(*array) : QList<NetworkFolder>();
}

void SourceStore::save(const QString &key, const QList<NetworkFolder> &list)
{
    // Read before writing, because SourceSecrets needs the records being replaced to find accounts
    // that no stored value names any more.
    const QList<NetworkFolder> before = load(key);
    if (list.isEmpty())
        m_store.removeName(key);
    else
        m_store.setSealedJson(key, NetworkFolder::listToJson(list));
    // Runs after the write. The move to the keyring happens later, once the keyring's state is
    // known, and it reads this store again.
    SourceSecrets::instance().saved(m_store.path(), before);
}

QList<NetworkFolder> SourceStore::servers() const
{
    return load(StoreKeys::networkFoldersWebdav);
}

void SourceStore::saveServers(const QList<NetworkFolder> &servers)
{
    save(StoreKeys::networkFoldersWebdav, servers);
}

bool SourceStore::addServer(const NetworkFolder &server)
{
    auto list = servers();
    // With maxServers (50) servers already saved, the 51st is refused before anything is written.
    if (list.size() >= maxServers)
        return false;
    list.append(server);
    saveServers(list);
    return true;
}

QList<NetworkFolder> SourceStore::sources(Area area) const
{
    return load(listKey(area));
}

void SourceStore::saveSources(Area area, const QList<NetworkFolder> &sources)
{
    save(listKey(area), sources);
}

NetworkFolder SourceStore::addSource(Area area, NetworkFolder record)
{
    // The area decides the type, whatever the record carried.
    record.type = areaKind(area);
    auto list = sources(area);
    list.append(record);
    saveSources(area, list);
    return record;
}

NetworkFolder SourceStore::addLocalFolder(Area area, const QString &path)
{
    NetworkFolder record;
    record.name = LocalFolder::folderName(path);
    record.path = path;
    // A local-folder record has no keyring key, so saving it moves no secrets.
    record.protocol = NetworkFolder::localFolder;
    return addSource(area, record);
}

bool SourceStore::rename(std::optional<Area> area, qsizetype index, const QString &name)
{
    const QString &key = listKey(area);
    auto list = load(key);
    // Negative indexes and indexes past the end fail without saving.
    if (index < 0 || index >= list.size())
        return false;
    // Only the name changes; the record's secrets are saved as they were loaded.
    list[index].name = name;
    save(key, list);
    return true;
}

bool SourceStore::remove(std::optional<Area> area, qsizetype index)
{
    const QString &key = listKey(area);
    auto list = load(key);
    if (index < 0 || index >= list.size())
        return false;
    // If this was the last record, save removes the key.
    list.removeAt(index);
    save(key, list);
    return true;
}

std::optional<NetworkFolder> SourceStore::current(Area area) const
{
    const auto object = m_store.sealedObject(area == Area::Movie ? StoreKeys::movieNetworkFolder
                                                                 : StoreKeys::musicNetworkFolder);
    return object ? std::optional<NetworkFolder>(NetworkFolder::fromJson(*object)) : std::nullopt;
}

void SourceStore::setCurrent(Area area, const NetworkFolder &record)
{
    // The previous current source, if any, is what saved compares against. Replacing one account
    // by another can then drop the old account's keyring entry once no stored value names it.
    const std::optional<NetworkFolder> before = current(area);
    m_store.setSealedJson(area == Area::Movie ? StoreKeys::movieNetworkFolder : StoreKeys::musicNetworkFolder,
                          record.toJson());
    SourceSecrets::instance().saved(m_store.path(), before ? QList<NetworkFolder>{*before} : QList<NetworkFolder>());
}
