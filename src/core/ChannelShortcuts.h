#pragma once

#include "core/PlaylistGuideTags.h"
#include "models/ChannelList.h"

#include <QString>
#include <QStringList>

class SettingsStore;

// The user's Favourites and the last channels played (Recent) of a channel list, kept in the
// settings store per list by each channel's identity (its tvg-id, else its name), so that both
// survive a reload of the list that reorders or renames its groups. Plain logic over one store
// handle; UI thread only.
class ChannelShortcuts final {
public:
    // list: the identity of the active list (its address; "" for a file source).
    ChannelShortcuts(SettingsStore &store, QString list);

    static constexpr int recentCount = 10;
    static constexpr int maxFavourites = 500;
    static constexpr int maxLists = 50;

    // A channel's identity in the list: "id:" + tvg-id, else "name:" + its name.
    static QString identityOf(const Channel &channel, const PlaylistGuideTags &tags);

    QStringList favourites() const;
    bool isFavourite(const QString &identity) const;
    // Adds the channel to Favourites or removes it; returns whether it is one now.
    bool toggleFavourite(const QString &identity);
    // Most recent first, at most recentCount.
    QStringList recent() const;
    void played(const QString &identity);

    // The channels of the groups with these identities, in their order (the first channel of
    // an identity only); identities no longer in the list are left out.
    static QList<Channel> channelsOf(const QStringList &identities, const QList<ChannelList> &groups,
                                     const PlaylistGuideTags &tags);

private:
    QStringList read(const QString &kind) const;
    void write(const QString &kind, const QStringList &identities);

    SettingsStore &m_store;
    QString m_list;
};
