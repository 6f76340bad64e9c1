/*
 * Keeps the player's place in a list of channel groups as three indices: the group (from 1), the
 * channel (from 0) and the address (from 0). setGroups, restore, select, next and previous change
 * the channel and reset the address to 0. switchAddress, fallBack and startAt move only among the
 * current channel's addresses. m_firstTried records where a fallback round began, so fallBack
 * stops after one lap. currentChannel and currentAddress read the place and give nullptr or an
 * empty string when it is not valid.
 */
#include "core/ChannelNavigator.h"

ChannelNavigator::ChannelNavigator(QList<ChannelList> groups)
{
    setGroups(std::move(groups));
}

void ChannelNavigator::setGroups(QList<ChannelList> groups)
{
    m_groups = std::move(groups);
    m_menuIndex = 1;
    m_channelIndex = 0;
    m_addressIndex = 0;
    m_firstTried = 0;
}

bool ChannelNavigator::isPlayable() const
{
    return !m_groups.isEmpty() && !m_groups.first().channels.isEmpty();
}

qsizetype ChannelNavigator::groupSize(int menuIndex) const
{
    // Menu indices count from 1, so group n sits at n - 1. menuIndex must be in range; isValid
    // tests the range before it calls here.
    return m_groups.at(menuIndex - 1).channels.size();
}

bool ChannelNavigator::isValid(int menuIndex, int channelIndex) const
{
    return menuIndex >= 1 && menuIndex <= m_groups.size() && channelIndex >= 0
        && channelIndex < groupSize(menuIndex);
}

void ChannelNavigator::restore(std::optional<int> menuIndex, std::optional<int> channelIndex)
{
    // The position drops to the first channel of the first group before any check, so every early
    // return leaves it there. Example: menu 5 of 3 groups gives menu 1, channel 0; channel 7 of a
    // 4-channel group gives channel 0 of that group.
    m_addressIndex = 0;
    m_firstTried = 0;
    m_menuIndex = 1;
    m_channelIndex = 0;
    if (!isPlayable())
        return;
    int menu = menuIndex.value_or(1);
    int channel = channelIndex.value_or(0);
    if (menu < 1 || menu > m_groups.size()) {
        menu = 1;
        channel = 0;
    }
    if (channel < 0 || channel >= groupSize(menu))
        channel = 0;
    // A stored list can hold an empty group (all its channels lost their addresses); the
    // first group is known to be playable.
    if (!isValid(menu, channel))
        return;
    m_menuIndex = menu;
    m_channelIndex = channel;
}

bool ChannelNavigator::select(int menuIndex, int channelIndex)
{
    if (!isValid(menuIndex, channelIndex))
        return false;
    m_menuIndex = menuIndex;
    m_channelIndex = channelIndex;
    m_addressIndex = 0;
    m_firstTried = 0;
    return true;
}

void ChannelNavigator::next()
{
    if (!isPlayable())
        return;
    m_addressIndex = 0;
    m_firstTried = 0;
    if (m_channelIndex + 1 < groupSize(m_menuIndex)) {
        ++m_channelIndex;
        return;
    }
    // Empty groups are stepped over; the first group is never empty.
    const int groups = int(m_groups.size());
    // The group index wraps from the last group back to 1 and keeps going past empty groups.
    // Example: sizes [3, 0, 2] at group 1, channel 2: 1 % 3 + 1 = 2 is empty, 2 % 3 + 1 = 3 has
    // channels, so the result is group 3, channel 0.
    do
        m_menuIndex = m_menuIndex % groups + 1;
    while (groupSize(m_menuIndex) == 0);
    m_channelIndex = 0;
}

void ChannelNavigator::previous()
{
    if (!isPlayable())
        return;
    m_addressIndex = 0;
    m_firstTried = 0;
    if (m_channelIndex > 0) {
        --m_channelIndex;
        return;
    }
    const int groups = int(m_groups.size());
    // Going back from group 1 lands on the last group, and the channel becomes the last one of the
    // group reached. Example: sizes [3, 0, 2] at group 3, channel 0: group 2 is empty, so the
    // result is group 1, channel 2.
    do
        m_menuIndex = m_menuIndex == 1 ? groups : m_menuIndex - 1;
    while (groupSize(m_menuIndex) == 0);
    m_channelIndex = int(groupSize(m_menuIndex)) - 1;
}

ChannelNavigator::LineSwitch ChannelNavigator::switchAddress(int step)
{
    const Channel *channel = currentChannel();
    const int count = channel ? int(channel->urls.size()) : 0;
    // A channel with one address, or none, has nothing to switch to; the default LineSwitch
    // reports that.
    if (count < 2)
        return {};
    // Adding count keeps the left operand non-negative when step is -1, because % keeps the
    // dividend's sign. Example: 3 addresses at 0, step -1 gives (0 - 1 + 3) % 3 = 2, reported as
    // number 3 of 3. A manual switch starts a new fallback round at the new address.
    m_addressIndex = (m_addressIndex + step + count) % count;
    m_firstTried = m_addressIndex;
    return {true, m_addressIndex + 1, count};
}

ChannelNavigator::LineSwitch ChannelNavigator::switchAddressRight()
{
    return switchAddress(1);
}

ChannelNavigator::LineSwitch ChannelNavigator::switchAddressLeft()
{
    return switchAddress(-1);
}

bool ChannelNavigator::fallBack()
{
    const Channel *channel = currentChannel();
    if (!channel)
        return false;
    // Example: 3 addresses, round begun at 0. The steps 0 to 1 and 1 to 2 return true. From 2 the
    // next address is 0, where the round began, so fallBack returns false and the address stays at
    // 2.
    const int next = (m_addressIndex + 1) % int(channel->urls.size());
    if (next == m_firstTried)
        return false;
    m_addressIndex = next;
    return true;
}

void ChannelNavigator::startAt(int addressIndex)
{
    const Channel *channel = currentChannel();
    if (!channel || addressIndex < 0 || addressIndex >= channel->urls.size())
        return;
    m_addressIndex = addressIndex;
    m_firstTried = addressIndex;
}

const Channel *ChannelNavigator::currentChannel() const
{
    if (!isValid(m_menuIndex, m_channelIndex))
        return nullptr;
    // isValid has just confirmed that both at() calls are in range.
    return &m_groups.at(m_menuIndex - 1).channels.at(m_channelIndex);
}

QString ChannelNavigator::currentAddress() const
{
    const Channel *channel = currentChannel();
    // QList::value gives an empty string when m_addressIndex is past the channel's last address.
    return channel ? channel->urls.value(m_addressIndex) : QString();
}
