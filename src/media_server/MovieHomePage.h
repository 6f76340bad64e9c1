#pragma once

#include "controls/Page.h"
#include "core/MediaServerApi.h"
#include "media_server/Screens.h"
#include "models/Item.h"
#include "models/NetworkFolder.h"

#include <QList>
#include <QPointer>

class FailurePanel;
class FocusList;
class IconButton;
class MovieGridBase;
class QStackedWidget;
class TitleBar;

// The browsing root of one Emby or Jellyfin source: the tabs (Favorites, Resume, then one per
// movie or series library), a grid under each, and the switch-source, search and sort
// buttons in the title bar. Driven by remote through three focus areas: the tab row ("tab"),
// the title bar's buttons ("setting") and the grid ("content"). Up on the tab row goes to the
// buttons, Down from them back to the tabs; Left and Right switch tabs or buttons; Back in the
// grid returns to the tab row, elsewhere it closes the screen. Libraries that cannot be read
// show the reason and Retry in place of the tabs.
class MovieHomePage final : public Page {
    Q_OBJECT
public:
    explicit MovieHomePage(const NetworkFolder &source, QWidget *parent = nullptr);

    enum class Area { Tab, Setting, Content };
    // How long the tabs wait for the next-up row once the libraries are in.
    static constexpr int nextUpWaitMs = 1500;
    enum Action { SwitchLine = 0, Search = 1, Sort = 2 };

    QWidget *initialFocus() override;
    const NetworkFolder &source() const { return m_api.source(); }
    bool loaded() const { return m_loaded; }
    const QList<Item> &tabs() const { return m_tabs; }
    int currentTab() const { return m_current; }
    Area area() const { return m_area; }
    QString sort() const { return m_sort; }
    FocusList *tabRow() const { return m_tabRow; }
    FailurePanel *failurePanel() const { return m_failure; }
    TitleBar *titleBar() const { return m_titleBar; }
    // The button of an action; nullptr for Search while the program has no search screen.
    IconButton *actionButton(Action action) const;
    // The grid of a tab once it was shown, else nullptr.
    MovieGridBase *grid(int tab) const;
    MovieGridBase *currentGrid() const { return grid(m_current); }
    // Makes a tab current (its grid shows, made on first use); with focus the tab takes it.
    void setCurrentTab(int index, bool focus);

    static const QStringList &sortTexts();

signals:
    // The sort menu chose an order ("1", "2" or "3"): the library grids follow it.
    void sortChosen(const QString &sort);

protected:
    void _initAll() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Data of the source changed on a screen opened from here: every grid made hears of it.
    void showChange(UserDataChange change);
    void _loadTabs();
    void _showTabs(const QList<Item> &tabs);
    bool _tabKey(int index, int key);
    void _focusTabRow();
    // The focus goes back to the tab row and the grids scroll back to their top.
    void _backToTabRow();
    void _focusAction(int index);
    void _runAction(int index);
    void _showSortMenu();
    void _chooseSort(const QString &sort);
    void _followSwitch(const NetworkFolder &folder);
    void _followFocus(QWidget *now);
    QList<IconButton *> _offeredActions() const;

    MediaServerApi m_api;
    QList<Item> m_tabs;
    QList<QPointer<MovieGridBase>> m_grids;
    int m_current = -1;
    int m_action = Search;
    Area m_area = Area::Tab;
    QString m_sort;
    bool m_loaded = false;
    TitleBar *m_titleBar;
    IconButton *m_switch;
    IconButton *m_search;
    IconButton *m_sortButton;
    FocusList *m_tabRow;
    QStackedWidget *m_stack;
    FailurePanel *m_failure;
};
