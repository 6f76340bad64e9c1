#pragma once

#include "models/ChannelList.h"

#include <QHash>
#include <QString>

class SettingsStore;

// The address of each channel that last played well (for a minute), per active list, kept
// under its own key beside the list: the next time the channel is played that address is
// tried first. Tied to the list it was learnt on: another list (a new version, another source)
// forgets it all. Plain logic over one store handle; UI thread only.
class LiveAddressMemory final {
public:
    // How long an address must play to be remembered.
    static constexpr qint64 goodAfterMs = 60000;
    // At most this many channels are remembered (the ones played longest ago go first).
    static constexpr int maxChannels = 2000;

    LiveAddressMemory(SettingsStore &store, const QList<ChannelList> &activeList);

    // The index of the remembered address of a channel, or -1.
    int preferred(const Channel &channel) const;
    void remember(const Channel &channel, const QString &address);

    // The fingerprint of a list: equal lists, equal fingerprints.
    static QString fingerprintOf(const QList<ChannelList> &list);

private:
    static QString keyOf(const Channel &channel);
    void save() const;

    SettingsStore &m_store;
    QString m_fingerprint;
    QList<std::pair<QString, QString>> m_entries;   // channel key, address; oldest first
};
