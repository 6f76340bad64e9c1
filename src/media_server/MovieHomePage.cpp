/*
 * Builds the home of one media-server source: a title bar with switch-source, search and sort
 * buttons, a row of tabs fetched from the server, and a stack with one grid per tab, made the
 * first time that tab is shown. A failure panel takes the place of the tabs when they cannot be
 * loaded. _initAll reads the stored sort and starts _loadTabs, which asks for the tabs and the
 * next-up row together and passes the merged list to _showTabs, which picks the first tab through
 * setCurrentTab. Remote keys move between three areas held in m_area (tab row through _tabKey,
 * title bar through keyPressEvent, grid Back through keyReleaseEvent), and _followFocus keeps
 * m_area and m_action in step when focus moves any other way. A local SortMenu overlay reports the
 * chosen order, which sortChosen passes on to the library grids.
 */
#include "media_server/MovieHomePage.h"

#include "controls/FailurePanel.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/TabButton.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "core/ServerFeaturesCache.h"
#include "media_server/Screens.h"
#include "screens/SourceOpener.h"
#include "media_server/MovieGrids.h"
#include "media_server/MovieSearchPage.h"
#include "media_server/ServerSession.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"
#include "tool/Units.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The sort menu: the three orders in a column at the top of the window, 200 px in from both
// sides, the current one in blue. A click beside the entries closes it.
class SortMenu final : public QWidget {
public:
    // Each entry's value is its 1-based position as text, the same form as the page's m_sort: the
    // second text gets "2" and is filled blue when current is "2". choose receives that value and
    // is left to close the menu.
    SortMenu(const QString &current, std::function<void(const QString &)> choose)
    {
        setObjectName(QStringLiteral("sortMenu"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(200, 0, 200, 0);
        column->setSpacing(0);
        const QStringList texts = MovieHomePage::sortTexts();
        for (int i = 0; i < texts.size(); ++i) {
            const QString value = QString::number(i + 1);
            auto *entry = new TextButton(texts.at(i), this);
            entry->setObjectName(QStringLiteral("sortEntry") + value);
            entry->setAccessibleName(texts.at(i));
            entry->setFill(value == current ? Theme::focusBlue : Theme::shade300);
            entry->setFixedHeight(48);
            entry->setTextPixelSize(units().sp(11));
            connect(entry, &QAbstractButton::clicked, this, [value, choose] { choose(value); });
            column->addWidget(entry);
            m_entries.append(entry);
        }
        column->addStretch(1);
    }
    QList<TextButton *> entries() const { return m_entries; }

protected:
    // A press on the menu's own area, not on an entry, closes whatever overlay is on top;
    // accepting it keeps the press from reaching the page below.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (auto *o = Navigator::instance().topOverlay())
            o->close();
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Up and Down walk the entries and stop at the ends.
        const int at = m_entries.indexOf(static_cast<TextButton *>(QApplication::focusWidget()));
        // Only acts while one of the entries has the focus; indexOf gives -1 for any other widget.
        if (at >= 0 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            // Clamped at both ends: on the last of three entries (at 2) Down gives 3, clamped back
            // to 2, so the focus stays put.
            const int next = std::clamp(at + (event->key() == Qt::Key_Down ? 1 : -1), 0, int(m_entries.size()) - 1);
            m_entries.at(next)->setFocus(Qt::TabFocusReason);
        }
        // Every key is accepted, including ones not handled here, so none of them reaches the page
        // under the overlay.
        event->accept();
    }

private:
    QList<TextButton *> m_entries;
};

} // namespace

const QStringList &MovieHomePage::sortTexts()
{
    static QStringList texts;
    // Reassigned on each call so the tr() texts follow the current translation; the list is
    // static, so the returned reference stays valid. Its three entries are what give the sort
    // values "1" to "3".
    texts = {tr("Sort By Name"), tr("Sort By Latest Add Date"), tr("Sort By Latest Release Date")};
    return texts;
}

MovieHomePage::MovieHomePage(const NetworkFolder &source, QWidget *parent)
    : Page(parent)
    , m_api(source)
{
    setObjectName(QStringLiteral("MovieHomePage"));
    setBackground(Theme::screenBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    m_switch = new IconButton(Icons::repeat);
    m_switch->setObjectName(QStringLiteral("switchButton"));
    m_search = new IconButton(Icons::search);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_sortButton = new IconButton(Icons::sort);
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    // The list order must match the Action enum (SwitchLine 0, Search 1, Sort 2): the index
    // captured below is passed to _runAction as an Action.
    const QList<IconButton *> buttons{m_switch, m_search, m_sortButton};
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setLabelBeside(true);
        row->addWidget(buttons[i]);
        connect(buttons[i], &QAbstractButton::clicked, this, [this, i] { _runAction(i); });
    }
    // Search is offered once the program has its screen.
    m_search->setVisible(Navigator::instance().canOpen<Screen::MovieSearch>());
    m_titleBar = new TitleBar({.title = QString(), .showBack = true, .action = actions}, this);
    layout->addWidget(m_titleBar);

    m_tabRow = new FocusList(FocusList::Flow::Horizontal, this);
    m_tabRow->setObjectName(QStringLiteral("tabRow"));
    // A tab cell shows its tab's name, or an empty text when the item has none, and is marked
    // current when its index equals m_current.
    TabButton::setUpRow(
        m_tabRow, [this](int i) { return m_tabs.at(i).name.value_or(QString()); }, [this](int i) { return i == m_current; });
    m_tabRow->setKeyHandler([this](int index, int key) { return _tabKey(index, key); });
    connect(m_tabRow, &FocusList::activated, this, [this](int index) { setCurrentTab(index, true); });
    // Stays hidden, like the stack below, until _showTabs knows there is at least one tab.
    m_tabRow->hide();
    layout->addWidget(m_tabRow);

    m_stack = new QStackedWidget(this);
    m_stack->hide();
    layout->addWidget(m_stack, 1);
    m_failure = new FailurePanel(FailurePanel::loadingFailed(), this);
    // Retry starts the whole tab load again, the next-up request included.
    connect(m_failure, &FailurePanel::retryRequested, this, &MovieHomePage::_loadTabs);
    layout->addWidget(m_failure, 1);
    layout->addStretch(0);

    units().apply(this, [this, buttons] {
        const auto &u = units();
        // Labels are in the same order as buttons, so index i labels the same action.
        const QStringList labels{tr("SwitchLine"), tr("Search"), tr("Sort")};
        for (int i = 0; i < buttons.size(); ++i) {
            buttons[i]->setGlyphPixelSize(u.sp(12));
            buttons[i]->setLabel(labels.at(i), u.sp(10));
            buttons[i]->setAccessibleName(labels.at(i));
        }
        m_tabRow->setFixedHeight(u.h(28));
    });

    // Every focus change in the application comes here; _followFocus drops those outside this
    // page.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { _followFocus(now); });
    ServerSession::follow(this, m_api);
}

QWidget *MovieHomePage::initialFocus()
{
    // Order of preference: Retry while a failure shows, then the current tab (the first when none
    // is current yet, m_current being -1), then the title bar's first button.
    if (!m_failure->isHidden())
        return m_failure->retryButton();
    if (!m_tabs.isEmpty())
        return m_tabRow->ensureCell(std::max(0, m_current));
    return m_titleBar->firstButton();
}

IconButton *MovieHomePage::actionButton(Action action) const
{
    switch (action) {
    case SwitchLine:
        return m_switch;
    case Search:
        // isVisibleTo(this) checks against the page rather than the screen, so the answer is right
        // before the page is shown.
        return m_search->isVisibleTo(this) ? m_search : nullptr;
    case Sort:
        return m_sortButton;
    }
    return nullptr;
}

MovieGridBase *MovieHomePage::grid(int tab) const
{
    // The range check turns m_current == -1 into nullptr; a grid that was deleted also reads as
    // nullptr through its QPointer.
    return tab >= 0 && tab < m_grids.size() ? m_grids.at(tab).data() : nullptr;
}

void MovieHomePage::_initAll()
{
    const QString stored = Global::instance().pref->text(StoreKeys::mediaMovieSort).value_or(QStringLiteral("1"));
    // Any stored value other than "2" or "3", a missing one included, falls back to "1".
    m_sort = stored == u"2" || stored == u"3" ? stored : QStringLiteral("1");
    _loadTabs();
    // Asked as the home opens, beside its first requests, so that the screens opened from here
    // (the player above all) find what the server offers already known.
    ServerFeaturesCache::whenKnown(m_api.source().networkAddress.value_or(QString()), m_api.dialect(), this,
                                   [](const ServerFeatures &) {});
}

void MovieHomePage::_loadTabs()
{
    // The tabs and the next-up row are asked for together; the tabs show once both answered,
    // the next-up tab after Resume only when it has something (a failed row is left out).
    struct Load {
        std::optional<QList<Item>> tabs;
        std::optional<bool> nextUp;
    };
    // Shared so both reply callbacks, whichever arrives last, fill and read the same state.
    auto load = std::make_shared<Load>();
    const auto show = [this, load] {
        // Runs once per reply and does nothing until both have answered. When the tabs request
        // fails, tabs stays empty, so a later next-up reply shows nothing.
        if (!load->tabs || !load->nextUp)
            return;
        QList<Item> tabs = *load->tabs;
        // Inserted after the first two tabs: [A, B, C] with next-up becomes [A, B, NextUp, C].
        // With fewer than two tabs nothing is inserted.
        if (*load->nextUp && tabs.size() >= 2)
            tabs.insert(2, MediaServerApi::nextUpTab());
        _showTabs(tabs);
    };
    // The token is captured by the callback, so it lives until the tabs reply arrives.
    auto loading = std::make_shared<LoadingToken>();
    loading->own(m_api.tabs(this, [this, loading, load, show](const MediaServerApi::Outcome &outcome, const QList<Item> &tabs) {
        if (outcome.failure == MediaServerApi::Failure::Cancelled) {
            // Back while waiting: leave the screen.
            if (Navigator::instance().top() == this)
                Navigator::instance().pop();
            return;
        }
        if (!outcome.ok()) {
            // Empty tabs hide the row and stack, and the failure panel is then shown in their
            // place, taking the focus only when this page is on top.
            _showTabs({});
            m_failure->showFailure(outcome.reason, Navigator::instance().top() == this);
            if (outcome.failure == MediaServerApi::Failure::SessionEnded)
                ServerSession::ended(this, source(), [this] { _loadTabs(); });
            return;
        }
        load->tabs = tabs;
        show();
    }));
    m_api.nextUp(this, [load, show](const MediaServerApi::Outcome &outcome, const MediaItemReader::Page &page) {
        // A failed request counts as false the same way an empty page does: the tab is left out,
        // but show can still go ahead.
        load->nextUp = outcome.ok() && !page.items.isEmpty();
        show();
    });
}

void MovieHomePage::_showTabs(const QList<Item> &tabs)
{
    // Read before hide() below, so a Retry that had the focus still passes it to the new tab.
    const bool onRetry = m_failure->focusOnRetry();
    m_failure->hide();
    m_tabs = tabs;
    m_loaded = true;
    // One null QPointer per tab; grids are made lazily in setCurrentTab.
    m_grids = QList<QPointer<MovieGridBase>>(m_tabs.size());
    // Reset so that setCurrentTab treats no tab as previously current.
    m_current = -1;
    m_tabRow->reset(int(m_tabs.size()));
    m_tabRow->setVisible(!m_tabs.isEmpty());
    m_stack->setVisible(!m_tabs.isEmpty());
    if (m_tabs.isEmpty()) {
        if (Navigator::instance().top() == this)
            m_titleBar->firstButton()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The first library, past the next-up tab when there is one.
    int first = MediaItemReader::firstTab(m_tabs.size());
    // Skips the next-up tab only when it is the chosen one and another tab follows: with four tabs
    // and firstTab giving 2, a NextUp at 2 moves the choice to 3.
    if (first + 1 < m_tabs.size() && MediaServerApi::tabKindOf(m_tabs.at(first)) == MediaServerApi::TabKind::NextUp)
        ++first;
    // The tab takes the focus when the page is on top, or when Retry had it before the reload.
    setCurrentTab(first, Navigator::instance().top() == this || onRetry);
}

void MovieHomePage::setCurrentTab(int index, bool focus)
{
    // Out-of-range indexes, including any index when there are no tabs, are ignored and leave
    // m_current unchanged.
    if (index < 0 || index >= m_tabs.size())
        return;
    const int old = m_current;
    m_current = index;
    TabButton::moveCurrent(m_tabRow, old, index);
    // True on first use of a tab and also when its grid was deleted, since the QPointer then reads
    // null.
    if (!m_grids[index]) {
        const Item &tab = m_tabs.at(index);
        const auto kind = MediaServerApi::tabKindOf(tab);
        // Resume and NextUp tabs get MovieGrideView2; every other tab gets MovieGrideView.
        MovieGridBase *made = kind == MediaServerApi::TabKind::Resume || kind == MediaServerApi::TabKind::NextUp
                                  ? static_cast<MovieGridBase *>(new MovieGrideView2(tab, m_api))
                                  : new MovieGrideView(tab, m_api);
        m_grids[index] = made;
        connect(made, &MovieGridBase::userDataChanged, this, &MovieHomePage::showChange);
        m_stack->addWidget(made);
        // Queued, so the jump back to the tab row runs after the grid's emitting code has
        // returned.
        connect(made, &MovieGridBase::tabRowWanted, this, &MovieHomePage::_backToTabRow, Qt::QueuedConnection);
        // Only library grids (MovieGrideView) follow the sort order; the Resume and NextUp grids
        // are not connected.
        if (auto *library = qobject_cast<MovieGrideView *>(made))
            connect(this, &MovieHomePage::sortChosen, library, &MovieGrideView::changeSort, Qt::QueuedConnection);
    }
    m_stack->setCurrentWidget(m_grids[index]);
    m_tabRow->setCurrentIndex(index, focus);
    // Called again with -1 as the old tab once setCurrentIndex has run, so only the new tab's mark
    // is applied.
    TabButton::moveCurrent(m_tabRow, -1, index);
}

void MovieHomePage::showChange(UserDataChange change)
{
    for (const auto &grid : std::as_const(m_grids)) {
        // Skips tabs whose grid was never made or has been deleted.
        if (grid)
            grid->showChange(change);
    }
}

// Returns true when the key is used here, which covers Left and Right at the ends of the row,
// where they do nothing.
bool MovieHomePage::_tabKey(int index, int key)
{
    switch (key) {
    case Qt::Key_Left:
        if (m_current > 0)
            setCurrentTab(m_current - 1, true);
        return true;
    case Qt::Key_Right:
        if (m_current < m_tabs.size() - 1)
            setCurrentTab(m_current + 1, true);
        return true;
    case Qt::Key_Up:
        // Aims at Search; _focusAction falls back to the first button when Search is not offered.
        _focusAction(Search);
        return true;
    case Qt::Key_Down:
        // Into the grid of the current tab; an empty grid keeps the focus here.
        if (MovieGridBase *g = currentGrid(); g && g->focusCard())
            m_area = Area::Content;
        return true;
    default:
        break;
    }
    // Activating a tab that is not current makes it current. On the current tab the key is not
    // consumed here.
    if (FocusButton::isActivateKey(key) && index != m_current) {
        setCurrentTab(index, true);
        return true;
    }
    return false;
}

QList<IconButton *> MovieHomePage::_offeredActions() const
{
    // Without Search, Sort moves to index 1, so m_action is an index into this list and not always
    // an Action value.
    QList<IconButton *> offered{m_switch};
    if (actionButton(Search))
        offered << m_search;
    offered << m_sortButton;
    return offered;
}

void MovieHomePage::_focusAction(int index)
{
    // Without the search button the buttons close up: Up lands on the first one.
    const QList<IconButton *> offered = _offeredActions();
    // With two buttons, Search (1) becomes SwitchLine (0). Any other index is clamped: Sort (2)
    // becomes 1, which is then the sort button.
    if (offered.size() < 3 && index == Search)
        index = SwitchLine;
    m_action = std::clamp(index, 0, int(offered.size()) - 1);
    m_area = Area::Setting;
    offered.at(m_action)->setFocus(Qt::TabFocusReason);
}

void MovieHomePage::_focusTabRow()
{
    m_area = Area::Tab;
    if (!m_tabs.isEmpty())
        m_tabRow->setCurrentIndex(std::max(0, m_current), true);
}

void MovieHomePage::_backToTabRow()
{
    _focusTabRow();
    // Every grid that has been made scrolls to its top, not only the current one.
    for (const auto &grid : std::as_const(m_grids)) {
        if (grid)
            grid->jumpToTop();
    }
}

void MovieHomePage::_runAction(int index)
{
    switch (index) {
    case SwitchLine:
        Navigator::instance().open<Screen::MoviesSourceChoice>([this](const NetworkFolder &r) { _followSwitch(r); });
        return;
    case Search:
        // The connection is made only when the screen opened and the top page really is a
        // MovieSearchPage.
        if (Navigator::instance().open<Screen::MovieSearch>(source())) {
            // What is changed on the titles found shows here too.
            if (auto *search = qobject_cast<MovieSearchPage *>(Navigator::instance().top()))
                connect(search, &MovieSearchPage::userDataChanged, this, &MovieHomePage::showChange);
        }
        return;
    case Sort:
        _showSortMenu();
        return;
    }
}

void MovieHomePage::_followFocus(QWidget *now)
{
    // Ignores a null widget and widgets outside this page.
    if (!now || !isAncestorOf(now))
        return;
    if (m_tabRow->isAncestorOf(now)) {
        m_area = Area::Tab;
    } else if (m_stack->isAncestorOf(now)) {
        m_area = Area::Content;
    } else {
        // The focus may be on any control of the page (a failure's Retry): compare, not cast.
        const auto actions = _offeredActions();
        for (qsizetype at = 0; at < actions.size(); ++at) {
            if (static_cast<QWidget *>(actions.at(at)) == now) {
                m_area = Area::Setting;
                m_action = int(at);
                break;
            }
        }
    }
}

void MovieHomePage::keyPressEvent(QKeyEvent *event)
{
    // Keys in the tab row and the grid are ignored here, so they pass on to the parent.
    if (m_area != Area::Setting) {
        event->ignore();
        return;
    }
    const QList<IconButton *> offered = _offeredActions();
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_action > 0)
            _focusAction(m_action - 1);
        break;
    case Qt::Key_Right:
        if (m_action < offered.size() - 1)
            offered.at(++m_action)->setFocus(Qt::TabFocusReason);
        break;
    case Qt::Key_Down:
        // With no tabs there is no tab row to go down to, so the key passes on.
        if (m_tabs.isEmpty()) {
            event->ignore();
            return;
        }
        _focusTabRow();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void MovieHomePage::keyReleaseEvent(QKeyEvent *event)
{
    // Back in the grid returns to the tab row; anywhere else it closes the screen.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && m_area == Area::Content
        && !Navigator::instance().topOverlay()) {
        // The focus moves at once. The queued _backToTabRow then scrolls the grids to the top
        // after this key event is done, and moves the focus to the tab row again.
        _focusTabRow();
        QMetaObject::invokeMethod(this, &MovieHomePage::_backToTabRow, Qt::QueuedConnection);
        event->accept();
        return;
    }
    event->ignore();
}

void MovieHomePage::_showSortMenu()
{
    // The menu's choice closes the overlay on top and then applies the order.
    auto *menu = new SortMenu(m_sort, [this](const QString &sort) {
        if (auto *o = Navigator::instance().topOverlay())
            o->close();
        _chooseSort(sort);
    });
    Overlay *overlay = Navigator::instance().showOverlay(menu, {.dismissible = true, .centred = false});
    Q_UNUSED(overlay);
    const int current = m_sort.toInt() - 1;
    // m_sort "1" to "3" maps to entries 0 to 2. The clamp covers a value outside that range, such
    // as an empty m_sort, whose toInt() is 0, giving -1 and then 0.
    menu->entries().at(std::clamp(current, 0, 2))->setFocus(Qt::OtherFocusReason);
}

void MovieHomePage::_chooseSort(const QString &sort)
{
    m_sort = sort;
    // m_sort is kept so the next menu marks this order; library grids receive it through the
    // queued sortChosen connection.
    emit sortChosen(sort);
}

void MovieHomePage::_followSwitch(const NetworkFolder &folder)
{
    // The sources screen has just closed: this page is on top, and the new source takes its
    // place (a protocol the Movies area cannot open is ignored).
    if (Navigator::instance().top() != this)
        return;
    SourceOpener::replaceTop(folder, SourceStore::Area::Movie);
}
