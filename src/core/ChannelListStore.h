#pragma once

#include "core/PlaylistGuideTags.h"
#include "models/ChannelList.h"
#include "models/MyChannelList.h"

#include <optional>

class SettingsStore;

// Live TV's values in the settings store: the source list, the active list with its source
// address and text, the newer list found by the update check, and the playing position.
// Plain logic over one store handle; UI thread only.
class ChannelListStore final {
public:
    explicit ChannelListStore(SettingsStore &store);

    static constexpr int maxSources = 50;

    QList<MyChannelList> sources() const;
    // Stores the list sealed; an empty list removes the key.
    void saveSources(const QList<MyChannelList> &sources);

    // Makes the parsed groups of a source's text the active list and forgets the playing
    // position; a URL source also keeps its address and the text exactly as loaded, a file
    // source drops both. Returns false, changing nothing, when the text yields no channels.
    bool activate(const MyChannelList &source, const QString &text, const QString &defaultGroupName);

    // The active list; empty when nothing (readable) is stored.
    QList<ChannelList> activeList() const;

    std::optional<int> playingMenuIndex() const;
    std::optional<int> playingChannelIndex() const;
    void storePlayingPosition(int menuIndex, int channelIndex);

    // The active URL source's address and last loaded text; nullopt unless both are stored.
    std::optional<std::pair<QString, QString>> urlAndContent() const;
    // Parses a newer text of the active URL source; a non-empty result is kept as the
    // waiting new list with its text. Returns whether there is one.
    bool storeNewVersion(const QString &text, const QString &defaultGroupName);
    // Replaces the active list by the waiting new one and forgets the playing position.
    // Returns false when no new list is waiting.
    bool applyNewVersion(const QString &defaultGroupName);
    // The guide addresses, logo base and channel tags of the active list's text.
    PlaylistGuideTags guideTags() const;

private:
    void storeGuideTags(const QString &text, const QString &defaultGroupName);

    SettingsStore &m_store;
};
