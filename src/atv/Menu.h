#pragma once

#include "core/ChannelSearch.h"
#include "core/MenuNavigator.h"
#include "controls/SideListOverlay.h"

#include <QUrl>

#include <functional>

class IconButton;
class MenuRow;
class QLabel;
class RemoteLineEdit;

// The channel menu over the live player: the group column (its first row leads to the
// sources screen) and the channel column of the selected group, driven by the arrow keys
// and Select or the mouse. Choosing a channel closes the menu, then reports the channel to the
// opener; closing it otherwise reports nothing. A list changed elsewhere closes it too. Shown
// as a full-window overlay. A search field at the top (letters typed anywhere in the menu go
// there) shows the channels of all groups whose names match in the channel column.
class Menu final : public SideListOverlay {
    Q_OBJECT
public:
    using Chosen = std::function<void(int menuIndex, int channelIndex)>;
    // The guide's lines of a channel (on now, next); with a guide the channel rows show them
    // under the names, the rows taller and the column wider.
    using Guide = std::function<std::pair<QString, QString>(const Channel &)>;
    // The address of a channel's logo (empty: none); with it every channel row has a logo box.
    using Logo = std::function<QUrl(const Channel &)>;

    // Opens the full-screen guide; with it a "Guide" row stands above the group column.
    using OpenGuide = std::function<void()>;
    // A long Select (or long press) on a channel row: the channel, and the text to toast.
    using LongSelect = std::function<QString(const Channel &)>;

    Menu(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex,
         Chosen chosen, Guide guide = {}, Logo logo = {}, OpenGuide openGuide = {}, LongSelect longSelect = {},
         QWidget *parent = nullptr);

    // Shows the menu above the current screen.
    static Menu *show(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex,
                      Chosen chosen, Guide guide = {}, Logo logo = {}, OpenGuide openGuide = {},
                      LongSelect longSelect = {});
    // The "Guide" row; null without a guide to open.
    MenuRow *guideRow() const { return m_guideRow; }

    // The groups changed while the menu is open (a favourite added or removed): the columns
    // show them at once, the focus stays on the same channel.
    void setGroups(const QStringList &menuNames, const QList<ChannelList> &groups);

    RemoteLineEdit *searchField() const { return m_search; }
    // The channels found by the search field's text; none while it is blank.
    const QList<Channel> &found() const { return m_found; }
    // "No channels found" under the field when the text finds none.
    QLabel *noMatchLabel() const { return m_noMatch; }

    const MenuNavigator &state() const { return m_nav; }
    FocusList *channelList() const { return m_channels; }
    // The row of a column (made if need be), for tests and accessibility.
    MenuRow *groupRow(int index) const;
    MenuRow *channelRow(int index) const;

    static constexpr qreal rowHeight = 36;
    static constexpr qreal guideRowHeight = 54;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void layoutColumns() override;

private:
    void _initAll();
    void _fetchChannelsData();
    void perform(MenuNavigator::Action action);
    bool onKey(int key);
    void render();
    void lookOfChannelRow(MenuRow *row, int i) const;
    void focusSelected();
    void openSources();
    void toggleFullScreen();
    bool searching() const { return m_searching; }
    const QList<Channel> &shownChannels() const { return m_searching ? m_found : m_nav.channels(); }
    void search();
    bool onFoundKey(int row, int key);
    void focusFound(int row);
    void chooseFound(int row);

    QStringList m_menuNames;
    MenuNavigator m_nav;
    Chosen m_chosen;
    Guide m_guide;
    Logo m_logo;
    FocusList *m_groups;
    FocusList *m_channels;
    IconButton *m_fullScreen = nullptr;
    OpenGuide m_openGuide;
    LongSelect m_longSelect;
    MenuRow *m_guideRow = nullptr;
    int m_loadedMenuIndex = -1;
    RemoteLineEdit *m_search = nullptr;
    QLabel *m_noMatch = nullptr;
    bool m_searching = false;
    QList<ChannelSearch::Hit> m_hits;
    QList<Channel> m_found;
    int m_foundRow = 0;
    bool m_ready = false;
};
