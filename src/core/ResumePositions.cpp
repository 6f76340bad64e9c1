/*
 * Keeps resume positions as one sealed JSON array of {url, position} objects, which is read whole
 * and rewritten whole on each change. remember moves an address to the end, so the array runs from
 * oldest to newest and trimming from the front drops the address left longest ago. An empty array
 * removes the key instead of storing an empty list.
 */
#include "core/ResumePositions.h"

#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString urlKey = QStringLiteral("url");
const QString positionKey = QStringLiteral("position");

QJsonArray read(const SettingsStore &store)
{
    // A missing or unreadable value reads as no entries.
    return store.sealedArray(StoreKeys::filePositions).value_or(QJsonArray());
}

void write(SettingsStore &store, const QJsonArray &entries)
{
    if (entries.isEmpty()) {
        store.removeName(StoreKeys::filePositions);
        return;
    }
    store.setSealedJson(StoreKeys::filePositions,
                        QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

// Drops every entry for the address, so duplicates collapse.
QJsonArray without(const QJsonArray &entries, const QString &address)
{
    QJsonArray rest;
    for (const QJsonValue &v : entries) {
        if (v.toObject().value(urlKey).toString() != address)
            rest.append(v);
    }
    return rest;
}
} // namespace

ResumePositions::ResumePositions(SettingsStore &store)
    : m_store(store)
{
}

bool ResumePositions::worthKeeping(int positionSeconds, int durationSeconds)
{
    if (positionSeconds < minimumSeconds)
        return false;
    // For example, with a duration of 100, positions 10 through 84 are kept and 85 is not (85 < 85
    // fails). An unknown duration keeps any position of at least 10.
    return durationSeconds <= 0 || positionSeconds < durationSeconds - endMarginSeconds;
}

std::optional<int> ResumePositions::positionOf(const QString &address) const
{
    for (const QJsonValue &v : read(m_store)) {
        const QJsonObject o = v.toObject();
        if (o.value(urlKey).toString() == address) {
            const int position = o.value(positionKey).toInt();
            // A position of zero, or one that is not a number (toInt gives 0), counts as absent,
            // and the search goes on.
            if (position > 0)
                return position;
        }
    }
    return std::nullopt;
}

void ResumePositions::remember(const QString &address, int positionSeconds, int durationSeconds)
{
    if (address.isEmpty())
        return;
    if (!worthKeeping(positionSeconds, durationSeconds)) {
        // Erases any earlier position, so a stale one is not resumed.
        forget(address);
        return;
    }
    QJsonArray entries = without(read(m_store), address);
    entries.append(QJsonObject{{urlKey, address}, {positionKey, positionSeconds}});
    // Appending the 301st entry removes the oldest one.
    while (entries.size() > capacity)
        entries.removeFirst();
    write(m_store, entries);
}

void ResumePositions::forget(const QString &address)
{
    const QJsonArray entries = read(m_store);
    const QJsonArray rest = without(entries, address);
    // Writes only when something was removed, which spares a store write.
    if (rest.size() != entries.size())
        write(m_store, rest);
}
