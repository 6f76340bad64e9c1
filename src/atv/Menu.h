#pragma once

#include "atv/MenuNavigator.h"

#include <QPointer>
#include <QWidget>

class IconButton;
class MenuRow;
class ScrollColumn;

// The channel menu over the live player: the group column (its first row leads to the
// sources screen) and the channel column of the selected group, driven by the arrow keys
// and Select or the mouse. Choosing a channel sends ChangChannelEvent and closes the menu;
// a list changed elsewhere closes it too. Shown as a full-window overlay.
class Menu final : public QWidget {
    Q_OBJECT
public:
    Menu(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex,
         QWidget *parent = nullptr);

    // Shows the menu above the current screen.
    static Menu *show(const QStringList &menuNames, const QList<ChannelList> &groups, int menuIndex, int channelIndex);

    const MenuNavigator &state() const { return m_nav; }
    QList<MenuRow *> groupRows() const { return m_groupRows; }
    QList<MenuRow *> channelRows() const { return m_channelRows; }
    ScrollColumn *channelColumn() const { return m_channelColumn; }
    ScrollColumn *groupColumn() const { return m_groupColumn; }

    static constexpr qreal rowHeight = 36;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _initAll();
    void _fetchChannelsData();
    void perform(MenuNavigator::Action action);
    bool onKey(int key);
    void render();
    void layoutColumns();
    void focusSelected();
    void close();
    void openSources();
    void toggleFullScreen();

    QStringList m_menuNames;
    MenuNavigator m_nav;
    ScrollColumn *m_groupColumn;
    ScrollColumn *m_channelColumn;
    IconButton *m_fullScreen;
    QList<MenuRow *> m_groupRows;
    QList<MenuRow *> m_channelRows;
    int m_loadedMenuIndex = -1;
    bool m_ready = false;
    bool m_initialScrollDone = false;
};
