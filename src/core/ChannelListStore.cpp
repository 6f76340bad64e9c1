/*
 * Keeps live TV's state in one SettingsStore under StoreKeys names: saved sources, the active list
 * as parsed JSON from PlaylistParser, guide tags read from the same text, the playing position,
 * and a waiting newer list. The playing position is removed whenever the active list changes,
 * since its indices belong to the old list. Updates take two steps: storeNewVersion parks a parsed
 * newer list and its text, and applyNewVersion later makes it active.
 */
#include "core/ChannelListStore.h"

#include <QJsonObject>

#include "core/PlaylistParser.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

ChannelListStore::ChannelListStore(SettingsStore &store)
    : m_store(store)
{
}

QList<MyChannelList> ChannelListStore::sources() const
{
    return MyChannelList::listFromJson(m_store.sealedText(StoreKeys::myChannelLists));
}

void ChannelListStore::saveSources(const QList<MyChannelList> &sources)
{
    if (sources.isEmpty()) {
        m_store.removeName(StoreKeys::myChannelLists);
        return;
    }
    m_store.setSealedJson(StoreKeys::myChannelLists, MyChannelList::listToJson(sources));
}

bool ChannelListStore::activate(const MyChannelList &source, const QString &text, const QString &defaultGroupName)
{
    // Parsing comes first, so a text that yields nothing leaves every key untouched.
    const QString json = PlaylistParser::storedJson(text, defaultGroupName);
    if (json.isEmpty())
        return false;
    m_store.setSealedJson(StoreKeys::channelLists, json);
    // Both indices point into the old list and would pick the wrong channel in the new one.
    m_store.removeName(StoreKeys::playingMenuIndex);
    m_store.removeName(StoreKeys::playingChannelIndex);
    // Only URL sources keep their address and text, which urlAndContent later needs both of.
    if (source.isUrlSource()) {
        m_store.setSealedText(StoreKeys::url, source.url);
        m_store.setSealedText(StoreKeys::content, text);
    } else {
        m_store.removeName(StoreKeys::url);
        m_store.removeName(StoreKeys::content);
    }
    // Guide tags are read again from the same text, so they always match the active list.
    storeGuideTags(text, defaultGroupName);
    return true;
}

void ChannelListStore::storeGuideTags(const QString &text, const QString &defaultGroupName)
{
    const PlaylistGuideTags tags = PlaylistGuideTags::read(text, defaultGroupName);
    // Removing the key makes guideTags fall back to empty tags.
    if (tags.isEmpty())
        m_store.removeName(StoreKeys::liveGuideTags);
    else
        m_store.setSealedJson(StoreKeys::liveGuideTags, tags.toJson());
}

PlaylistGuideTags ChannelListStore::guideTags() const
{
    const std::optional<QJsonObject> stored = m_store.sealedObject(StoreKeys::liveGuideTags);
    // A missing or unreadable object gives default-constructed tags.
    return stored ? PlaylistGuideTags::fromJson(*stored) : PlaylistGuideTags{};
}

QList<ChannelList> ChannelListStore::activeList() const
{
    return ChannelList::listFromJson(m_store.sealedText(StoreKeys::channelLists));
}

std::optional<int> ChannelListStore::playingMenuIndex() const
{
    const auto v = m_store.integer(StoreKeys::playingMenuIndex);
    // The stored integer is narrowed to int.
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

std::optional<int> ChannelListStore::playingChannelIndex() const
{
    const auto v = m_store.integer(StoreKeys::playingChannelIndex);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

void ChannelListStore::storePlayingPosition(int menuIndex, int channelIndex)
{
    m_store.setInteger(StoreKeys::playingMenuIndex, menuIndex);
    m_store.setInteger(StoreKeys::playingChannelIndex, channelIndex);
}

std::optional<std::pair<QString, QString>> ChannelListStore::urlAndContent() const
{
    // Presence is checked on the raw values; the returned pair is then read through sealedText.
    const auto url = m_store.text(StoreKeys::url);
    const auto content = m_store.text(StoreKeys::content);
    if (!url || !content)
        return std::nullopt;
    return std::pair{m_store.sealedText(StoreKeys::url), m_store.sealedText(StoreKeys::content)};
}

bool ChannelListStore::storeNewVersion(const QString &text, const QString &defaultGroupName)
{
    const QString json = PlaylistParser::storedJson(text, defaultGroupName);
    if (json.isEmpty())
        return false;
    m_store.setSealedJson(StoreKeys::newChannelLists, json);
    m_store.setSealedText(StoreKeys::newContent, text);
    return true;
}

bool ChannelListStore::applyNewVersion(const QString &defaultGroupName)
{
    // The raw sealed value, not its text; an empty value also means no list is waiting.
    const auto sealed = m_store.text(StoreKeys::newChannelLists);
    if (!sealed || sealed->isEmpty())
        return false;
    // The sealed value is copied as it is.
    m_store.setText(StoreKeys::channelLists, *sealed);
    const QString text = m_store.sealedText(StoreKeys::newContent);
    // The waiting text becomes the active content while the stored address stays.
    m_store.setSealedText(StoreKeys::content, text);
    storeGuideTags(text, defaultGroupName);
    // Removing the waiting list makes a second call return false.
    m_store.removeName(StoreKeys::newChannelLists);
    m_store.removeName(StoreKeys::playingMenuIndex);
    m_store.removeName(StoreKeys::playingChannelIndex);
    return true;
}
