#pragma once

#include "models/NetworkFolder.h"

#include <QList>
#include <QString>

#include <optional>

class SettingsStore;

// The saved sources in the settings store: the WebDAV server list, each area's source list
// and each area's current source, all sealed JSON. Every change saves the whole list; an empty
// list removes its key. A stored value that cannot be unsealed or parsed reads as nothing and
// is left as it is until the list is next saved. Plain logic over one store handle; UI thread.
// Records are saved with their secrets and read as stored: when the desktop's keyring answers,
// SourceSecrets moves the secrets there after each save, and records read later have those
// members empty until SourceSecrets::fill is asked for them.
class SourceStore final {
public:
    enum class Area { Movie, Music };

    explicit SourceStore(SettingsStore &store);

    static constexpr int maxServers = 50;

    // "Movie" or "Music", the record's `type` in that area.
    static QString areaKind(Area area);
    // The area of an area kind; nullopt for any other text.
    static std::optional<Area> areaOf(const QString &areaKind);

    // The WebDAV server list.
    QList<NetworkFolder> servers() const;
    void saveServers(const QList<NetworkFolder> &servers);
    // Appends a server and saves; false, changing nothing, when maxServers are saved.
    bool addServer(const NetworkFolder &server);

    // An area's source list.
    QList<NetworkFolder> sources(Area area) const;
    void saveSources(Area area, const QList<NetworkFolder> &sources);
    // Appends a copy of the record with `type` set to the area kind, saves, and returns it.
    NetworkFolder addSource(Area area, NetworkFolder record);
    // Appends a local folder source named after the folder's last component, path as chosen.
    NetworkFolder addLocalFolder(Area area, const QString &path);

    // Renames the record at index in a list (servers when area is nullopt) and saves;
    // false when there is no such record. The current source is never changed.
    bool rename(std::optional<Area> area, qsizetype index, const QString &name);
    // Removes the record at index and saves (the key goes with the last record); false when
    // there is no such record. The current source is never changed.
    bool remove(std::optional<Area> area, qsizetype index);

    std::optional<NetworkFolder> current(Area area) const;
    void setCurrent(Area area, const NetworkFolder &record);

private:
    QList<NetworkFolder> load(const QString &key) const;
    void save(const QString &key, const QList<NetworkFolder> &list);
    static const QString &listKey(std::optional<Area> area);

    SettingsStore &m_store;
};
