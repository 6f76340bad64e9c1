/*
 * Remembers, for each channel, the address that last played well. These are kept as a list of
 * (channel key, address) pairs, newest last, saved sealed in the settings store together with the
 * fingerprint of the active list. The constructor keeps the stored pairs only when that
 * fingerprint matches the current list. Each remember() moves the pair to the end, trims the
 * oldest beyond maxChannels and writes the whole list again.
 */
#include "core/LiveAddressMemory.h"

#include "tool/JsonText.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

LiveAddressMemory::LiveAddressMemory(SettingsStore &store, const QList<ChannelList> &activeList)
    : m_store(store)
    , m_fingerprint(fingerprintOf(activeList))
{
    // {"list": fingerprint, "channels": [[key, address], ...]} sealed, oldest first.
    const std::optional<QJsonObject> stored = m_store.sealedObject(StoreKeys::liveGoodAddresses);
    if (!stored || stored->value(u"list"_s).toString() != m_fingerprint)
        return;
    for (const QJsonValue &entry : stored->value(u"channels"_s).toArray()) {
        const QJsonArray pair = entry.toArray();
        // A malformed pair is skipped on its own instead of discarding the whole record.
        if (pair.size() == 2 && pair[0].isString() && pair[1].isString())
            m_entries.append({pair[0].toString(), pair[1].toString()});
    }
}

QString LiveAddressMemory::fingerprintOf(const QList<ChannelList> &list)
{
    // A SHA-256 of the list's JSON text, written as 64 hex characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(ChannelList::listToJson(list).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString LiveAddressMemory::keyOf(const Channel &channel)
{
    // The unit separator keeps group and name apart, so group "a b" with name "c" differs from
    // group "a" with name "b c".
    return channel.group + u'\x1f' + channel.name;
}

int LiveAddressMemory::preferred(const Channel &channel) const
{
    const QString key = keyOf(channel);
    for (const auto &[k, address] : m_entries) {
        if (k == key)
            return int(channel.urls.indexOf(address));
    }
    return -1;
}

void LiveAddressMemory::remember(const Channel &channel, const QString &address)
{
    const QString key = keyOf(channel);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key) {
            // Already the newest entry with the same address: nothing changes, so nothing is
            // written.
            if (m_entries[i].second == address && i == m_entries.size() - 1)
                return;
            m_entries.removeAt(i);
            break;
        }
    }
    m_entries.append({key, address});
    // Appending first and trimming afterwards keeps the channel just played, dropping the one
    // played longest ago.
    while (m_entries.size() > maxChannels)
        m_entries.removeFirst();
    save();
}

void LiveAddressMemory::save() const
{
    QStringList pairs;
    pairs.reserve(m_entries.size());
    for (const auto &[key, address] : m_entries)
        pairs.append(u'[' + JsonText::quote(key) + u',' + JsonText::quote(address) + u']');
    m_store.setSealedJson(StoreKeys::liveGoodAddresses, uR"({"list":)"_s + JsonText::quote(m_fingerprint)
                                                            + uR"(,"channels":[)"_s + pairs.join(u',') + u"]}"_s);
}
