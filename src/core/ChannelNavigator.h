#pragma once

#include "models/ChannelList.h"

#include <QList>

#include <optional>

// Where the live player stands in the active list and how it moves: the group (menu index,
// 1-based; 0 is the menu's sources row), the channel in that group (0-based) and the address
// of that channel being played. Plain value logic for the player page; UI thread only.
class ChannelNavigator final {
public:
    // Result of stepping to another address of the current channel.
    struct LineSwitch {
        bool switched = false; // false: the channel has a single address, nothing to open
        int number = 1;        // 1-based index of the address now played
        int count = 1;         // number of addresses of the channel
    };

    ChannelNavigator() = default;
    explicit ChannelNavigator(QList<ChannelList> groups);

    // Replaces the list; the position becomes the first channel of the first group.
    void setGroups(QList<ChannelList> groups);
    const QList<ChannelList> &groups() const { return m_groups; }

    // True when there is a first group with at least one channel to play.
    bool isPlayable() const;

    // Restores a stored position: a missing menu index reads as 1, a missing channel index
    // as 0; a menu index outside the groups gives the first channel of the first group, a
    // channel index past the end of its group gives that group's first channel.
    void restore(std::optional<int> menuIndex, std::optional<int> channelIndex);

    // Makes the channel at that position current (a choice from the menu). A position
    // outside the list is ignored and false returned.
    bool select(int menuIndex, int channelIndex);

    // Next channel: the next one of the group, else the first of the next group, from the
    // last group back to the first.
    void next();
    // Previous channel: the previous one of the group, else the last of the previous group,
    // from the first group to the last.
    void previous();

    // Next / previous address of the current channel, wrapping at both ends.
    LineSwitch switchAddressRight();
    LineSwitch switchAddressLeft();

    // After a stream failed or stalled: moves to the next address, going round, and returns
    // true; returns false once every address of the channel has been tried since the channel
    // (or a manual switch) began at its first try. Begun at the first address, that is
    // exactly at the last address.
    bool fallBack();
    // Plays the current channel from this address (the one that played well last time)
    // instead of its first; out of range is ignored. The round of fallBack starts there.
    void startAt(int addressIndex);

    int menuIndex() const { return m_menuIndex; }
    int channelIndex() const { return m_channelIndex; }
    int addressIndex() const { return m_addressIndex; }

    // The channel played, or nullptr when the list is not playable.
    const Channel *currentChannel() const;
    // The address played; empty when there is no channel.
    QString currentAddress() const;

private:
    bool isValid(int menuIndex, int channelIndex) const;
    qsizetype groupSize(int menuIndex) const;
    LineSwitch switchAddress(int step);

    QList<ChannelList> m_groups;
    int m_menuIndex = 1;
    int m_channelIndex = 0;
    int m_addressIndex = 0;
    int m_firstTried = 0;   // where the current round of fallBack began
};
