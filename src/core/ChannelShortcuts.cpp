/*
 * Keeps two identity lists per channel list, Favourites and Recent, in one sealed JSON object of
 * the settings store. The object is shaped as kind, then list identity, then an array of
 * identities. Each change reads the whole object, edits the active list's array, prunes other
 * lists beyond maxLists and writes everything back. channelsOf maps stored identities back to the
 * channels of a loaded list.
 */
#include "core/ChannelShortcuts.h"

#include "tool/JsonText.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
// Top-level keys of the stored object.
const QString kFavourites = u"favourites"_s;
const QString kRecent = u"recent"_s;
} // namespace

ChannelShortcuts::ChannelShortcuts(SettingsStore &store, QString list)
    : m_store(store)
    , m_list(std::move(list))
{
}

QString ChannelShortcuts::identityOf(const Channel &channel, const PlaylistGuideTags &tags)
{
    const QString id = tags.tagsOf(channel.group, channel.name).tvgId;
    return id.isEmpty() ? u"name:"_s + channel.name : u"id:"_s + id;
}

QStringList ChannelShortcuts::read(const QString &kind) const
{
    const std::optional<QJsonObject> stored = m_store.sealedObject(StoreKeys::liveShortcuts);
    QStringList out;
    if (!stored)
        return out;
    // A missing or mistyped entry reads as an empty list; non-string values and repeats are
    // dropped.
    for (const QJsonValue &v : stored->value(kind).toObject().value(m_list).toArray()) {
        if (v.isString() && !out.contains(v.toString()))
            out.append(v.toString());
    }
    return out;
}

void ChannelShortcuts::write(const QString &kind, const QStringList &identities)
{
    QJsonObject all = m_store.sealedObject(StoreKeys::liveShortcuts).value_or(QJsonObject());
    QJsonObject lists = all.value(kind).toObject();
    // An empty list removes its key rather than storing an empty array.
    if (identities.isEmpty())
        lists.remove(m_list);
    else
        lists.insert(m_list, QJsonArray::fromStringList(identities));
    // Lists the user no longer has are dropped once there are too many.
    while (lists.size() > maxLists) {
        // QJsonObject keeps its keys sorted, so the alphabetically first list is removed, or the
        // last one when the first is the active list. The active list is therefore never pruned.
        const QString other = lists.keys().first() == m_list ? lists.keys().last() : lists.keys().first();
        lists.remove(other);
    }
    all.insert(kind, lists);
    m_store.setSealedJson(StoreKeys::liveShortcuts, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
}

QStringList ChannelShortcuts::favourites() const
{
    return read(kFavourites);
}

bool ChannelShortcuts::isFavourite(const QString &identity) const
{
    return favourites().contains(identity);
}

bool ChannelShortcuts::toggleFavourite(const QString &identity)
{
    QStringList list = favourites();
    // removeAll returning more than 0 means the channel was a favourite, so this toggle removes
    // it.
    const bool remove = list.removeAll(identity) > 0;
    if (!remove) {
        // A full Favourites list refuses the addition, writes nothing and returns false.
        if (list.size() >= maxFavourites)
            return false;
        list.append(identity);
    }
    write(kFavourites, list);
    return !remove;
}

QStringList ChannelShortcuts::recent() const
{
    return read(kRecent).mid(0, recentCount);
}

void ChannelShortcuts::played(const QString &identity)
{
    QStringList list = recent();
    // Playing the channel already at the top writes nothing.
    if (!list.isEmpty() && list.first() == identity)
        return;
    // Moves the identity to the front: [A, B, C] with C played gives [C, A, B]. An eleventh entry
    // falls off the end.
    list.removeAll(identity);
    list.prepend(identity);
    write(kRecent, list.mid(0, recentCount));
}

QList<Channel> ChannelShortcuts::channelsOf(const QStringList &identities, const QList<ChannelList> &groups,
                                            const PlaylistGuideTags &tags)
{
    if (identities.isEmpty())
        return {};
    // The tvg-ids are gathered by group and name once, instead of looked up per channel.
    // Identities take the same "id:" / "name:" form as identityOf.
    QHash<std::pair<QString, QString>, QString> ids;
    for (const PlaylistIndex::TaggedChannel &c : tags.channels) {
        if (!c.tvgId.isEmpty())
            ids.insert({c.group, c.name}, c.tvgId);
    }
    QHash<QString, Channel> byIdentity;
    for (const ChannelList &group : groups) {
        for (const Channel &channel : group.channels) {
            const QString id = ids.value({channel.group, channel.name});
            const QString identity = id.isEmpty() ? u"name:"_s + channel.name : u"id:"_s + id;
            // The first channel in group order keeps an identity, so an identity listed twice
            // resolves to its first occurrence.
            if (!byIdentity.contains(identity))
                byIdentity.insert(identity, channel);
        }
    }
    QList<Channel> out;
    // The output follows the order of the identities, not the order of the groups.
    for (const QString &identity : identities) {
        if (const auto it = byIdentity.constFind(identity); it != byIdentity.cend())
            out.append(*it);
    }
    return out;
}
