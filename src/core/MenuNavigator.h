#pragma once

#include "models/ChannelList.h"

#include <QList>

// The channel menu's selection and key rules, without a window: which column the keys move
// in, the selected group row (0 is the sources row, group k is row k + 1) and the selected
// channel row. The widget feeds keys and clicks in, performs the returned action and
// renders from the state. UI thread only.
class MenuNavigator final {
public:
    enum class Column { Menu, Channel };
    enum class Key { Left, Right, Up, Down, Select };

    enum class Action {
        None,          // key not handled; nothing changed
        FocusRow,      // focus the selected row of the focus column
        LoadGroup,     // the channel column now shows the selected group; focus its group row
        OpenSources,   // open the sources screen above the menu
        ChooseChannel, // send the selected channel and menu index, then close
    };

    // Opens on the player's position with the keys in the channel column.
    MenuNavigator(QList<ChannelList> groups, int menuIndex, int channelIndex);

    // The key table; Up and Down stop at the first and last rows.
    Action press(Key key);

    // Mouse: a group row becomes the selection (the sources row opens the sources screen,
    // any other loads its group at its first channel); the focus column does not change.
    Action clickGroupRow(int row);
    // Mouse: a channel row is chosen.
    Action clickChannelRow(int row);

    Column column() const { return m_column; }
    int menuIndex() const { return m_menuIndex; }
    int channelIndex() const { return m_channelIndex; }
    // Number of group-column rows: the sources row and one per group.
    int rowCount() const { return int(m_groups.size()) + 1; }
    // Channels shown in the channel column; none while the sources row is selected.
    const QList<Channel> &channels() const;
    // Row that carries the play symbol: the player's channel while its group is selected,
    // else -1.
    int playingRow() const;

    // Offset to which a column jumps when the menu opens so that row `index` sits near the
    // middle: half = ceil(screenWidth / rowHeight / 2), offset = (index - half + 1) * rowHeight;
    // 0 (stay at the top) unless that is positive. The window's width is used on purpose.
    // The groups change under the open menu (a favourite added or removed): the selection
    // and the player's group move to the given rows; the focus column stays.
    void regroup(QList<ChannelList> groups, int menuIndex, int channelIndex, int playingMenuIndex);
    const QList<ChannelList> &groups() const { return m_groups; }
    int playingMenuIndex() const { return m_playingMenuIndex; }
    int playingChannelIndex() const { return m_playingChannelIndex; }

    static double initialScrollOffset(double screenWidth, double rowHeight, int index);

private:
    void loadGroup(int menuIndex);

    QList<ChannelList> m_groups;
    int m_playingMenuIndex;
    int m_playingChannelIndex;
    Column m_column = Column::Channel;
    int m_menuIndex;
    int m_channelIndex;
};
