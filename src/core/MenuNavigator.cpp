/*
 * Keeps the channel menu's focus column, selected menu row and channel row, along with the
 * player's position. Menu row 0 is the sources row, and row r shows group r - 1. press() and the
 * click handlers change the selection and return an Action for the widget to carry out. regroup()
 * swaps the groups and clamps the selection into range.
 */
#include "core/MenuNavigator.h"

#include <algorithm>
#include <cmath>

MenuNavigator::MenuNavigator(QList<ChannelList> groups, int menuIndex, int channelIndex)
    : m_groups(std::move(groups))
    , m_playingMenuIndex(menuIndex)
    , m_playingChannelIndex(channelIndex)
    , m_menuIndex(menuIndex)
    , m_channelIndex(channelIndex)
{
}

const QList<Channel> &MenuNavigator::channels() const
{
    // A static empty list lets callers hold a valid reference while row 0 or an out-of-range row
    // is selected.
    static const QList<Channel> none;
    if (m_menuIndex < 1 || m_menuIndex > m_groups.size())
        return none;
    return m_groups.at(m_menuIndex - 1).channels;
}

int MenuNavigator::playingRow() const
{
    return m_menuIndex == m_playingMenuIndex ? m_playingChannelIndex : -1;
}

void MenuNavigator::loadGroup(int menuIndex)
{
    m_menuIndex = menuIndex;
    m_channelIndex = 0;
}

MenuNavigator::Action MenuNavigator::press(Key key)
{
    // The column is read before the switch, because Left and Right change it.
    const bool inMenu = m_column == Column::Menu;
    switch (key) {
    case Key::Left:
        m_column = Column::Menu;
        return Action::FocusRow;
    case Key::Right:
        // Right is refused on the sources row or an empty group, so the channel column never takes
        // focus with nothing in it.
        if (m_menuIndex == 0 || channels().isEmpty())
            return Action::None;
        m_column = Column::Channel;
        return Action::FocusRow;
    case Key::Up:
        if (inMenu) {
            if (m_menuIndex == 0)
                return Action::None;
            --m_menuIndex;
            // Row 0 has no group to load, so the selection only moves focus there.
            if (m_menuIndex == 0)
                return Action::FocusRow;
            loadGroup(m_menuIndex);
            return Action::LoadGroup;
        }
        if (m_channelIndex == 0)
            return Action::None;
        --m_channelIndex;
        return Action::FocusRow;
    case Key::Down:
        if (inMenu) {
            // With 3 groups the rows run 0 to 3, so Down stops at row 3.
            if (m_menuIndex >= rowCount() - 1)
                return Action::None;
            loadGroup(m_menuIndex + 1);
            return Action::LoadGroup;
        }
        // On an empty list size() - 1 is -1, and 0 >= -1 returns None.
        if (m_channelIndex >= channels().size() - 1)
            return Action::None;
        ++m_channelIndex;
        return Action::FocusRow;
    case Key::Select:
        if (inMenu)
            return m_menuIndex == 0 ? Action::OpenSources : Action::None;
        if (m_menuIndex == 0 || channels().isEmpty())
            return Action::None;
        return Action::ChooseChannel;
    }
    return Action::None;
}

MenuNavigator::Action MenuNavigator::clickGroupRow(int row)
{
    if (row < 0 || row >= rowCount())
        return Action::None;
    if (row == 0) {
        // Once row 0 is selected, channels() returns the empty list; the focus column is left as
        // it is.
        m_menuIndex = 0;
        return Action::OpenSources;
    }
    loadGroup(row);
    return Action::LoadGroup;
}

MenuNavigator::Action MenuNavigator::clickChannelRow(int row)
{
    if (row < 0 || row >= channels().size())
        return Action::None;
    m_channelIndex = row;
    return Action::ChooseChannel;
}

void MenuNavigator::regroup(QList<ChannelList> groups, int menuIndex, int channelIndex, int playingMenuIndex)
{
    m_groups = std::move(groups);
    // The player's channel index is not touched here, only its menu row.
    m_menuIndex = std::clamp(menuIndex, 0, rowCount() - 1);
    // max(0, ...) keeps the upper bound at least 0 for an empty group, since std::clamp needs lo
    // <= hi; the result is then 0.
    m_channelIndex = std::clamp(channelIndex, 0, std::max(0, int(channels().size()) - 1));
    m_playingMenuIndex = playingMenuIndex;
    // Focus goes back to the menu column because the sources row shows no channels.
    if (m_menuIndex == 0)
        m_column = Column::Menu;
}

double MenuNavigator::initialScrollOffset(double screenWidth, double rowHeight, int index)
{
    // This guards against dividing by a zero or negative row height.
    if (rowHeight <= 0)
        return 0;
    // With width 1920 and row height 100: 1920 / 100 / 2 = 9.6, so half is 10. Index 15 gives (15
    // - 10 + 1) * 100 = 600, while index 5 gives -400 and so 0.
    const double half = std::ceil(screenWidth / rowHeight / 2);
    const double offset = (index - half + 1) * rowHeight;
    return offset > 0 ? offset : 0;
}
