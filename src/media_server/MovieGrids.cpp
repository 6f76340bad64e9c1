/*
 * Implements the two grids of the movie home on a shared base. MovieGridBase owns the FocusList,
 * the empty label and the FailurePanel. It starts loading on the first show, switches between the
 * grid, the empty text and the failure as replies arrive, and either keeps the focus in the grid
 * or hands it to the tab row through tabRowWanted. MovieGrideView pages a library or the
 * favourites through GridPaging tickets in a stored sort order, and choosing a title opens its
 * page. MovieGrideView2 loads one page of started titles and plays the chosen one, fetching an
 * episode's season first. Both grids pass changes made on the screens they open to the page
 * through userDataChanged, and showChange reloads a grid that shows that kind of change.
 */
#include "media_server/MovieGrids.h"

#include "controls/FailurePanel.h"
#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "controls/Page.h"
#include "controls/Theme.h"
#include "controls/TextButton.h"
#include "controls/Toast.h"
#include "media_server/ServerSession.h"
#include "models/EventBus.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"
#include "tool/Units.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

MovieGridBase::MovieGridBase(Item tab, MediaServerApi api, int columns, qreal widthPerHeight, QWidget *parent)
    : QWidget(parent)
    , m_tab(std::move(tab))
    , m_api(std::move(api))
    , m_columns(columns)
    , m_aspect(widthPerHeight)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new FocusList(FocusList::Flow::Grid, this);
    m_list->setObjectName(QStringLiteral("movieGrid"));
    // The subclass's makeCard builds each card from an index into m_items, so m_items must already
    // hold the new titles before the list is reset or appended.
    m_list->setCellFactory([this](int i) { return makeCard(i); });
    m_list->setEqualColumns(m_columns, m_aspect);
    m_list->setContentMargins([] { return QMargins(); });
    m_list->setKeyHandler([this](int index, int key) { return cardKey(index, key); });
    layout->addWidget(m_list, 1);
    m_empty = new QLabel(tr("Nothing here yet"), this);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_empty->hide();
    layout->addWidget(m_empty, 1);
    m_failure = new FailurePanel(FailurePanel::loadingFailed(), this);
    connect(m_failure, &FailurePanel::retryRequested, this, [this] { retry(); });
    // The filter on Retry keeps the arrow keys inside the panel, except Up (see eventFilter).
    m_failure->retryButton()->installEventFilter(this);
    layout->addWidget(m_failure, 1);
    units().apply(this, [this] { m_empty->setFont(Theme::textFont(units().sp(11))); });
    ServerSession::follow(this, m_api);
}

void MovieGridBase::showChange(UserDataChange change)
{
    // Changes that arrive before the first load are dropped, since the first show loads everything
    // anyway. A hidden grid only marks itself stale and reloads in showEvent.
    if (!m_started || !showsChangesOf(change))
        return;
    m_stale = true;
    if (isVisible())
        refresh();
}

UserDataChanged MovieGridBase::changeForwarder()
{
    const QPointer<MovieGridBase> self(this);
    // Screens opened from the grid hold this callback. The QPointer makes it do nothing once the
    // grid is gone.
    return [self](UserDataChange change) {
        if (self)
            emit self->userDataChanged(change);
    };
}

void MovieGridBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        startLoading();
        return;
    }
    // A change that arrived while the grid was hidden is loaded now, in place of the retry check
    // below.
    if (m_stale) {
        refresh();
        return;
    }
    // Back on a tab whose first load failed: it tries again, once what made it show has
    // been taken in (a new sign-in that closed the form over it gives the new record first).
    QTimer::singleShot(0, this, [this] {
        // Because m_loading must be false, a request still running is never doubled by this retry.
        if (isVisible() && !m_loading && !m_failure->isHidden() && m_items.isEmpty())
            retry();
    });
}

bool MovieGridBase::eventFilter(QObject *watched, QEvent *event)
{
    // Up from Retry goes to the titles above it, or to the tab row; the other arrows stay.
    if (watched == m_failure->retryButton() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up) {
            // With no titles, Up leaves for the tab row. Otherwise the current card takes the
            // focus, with the index raised to 0 when the list reports none below it.
            if (m_items.isEmpty())
                emit tabRowWanted();
            else
                m_list->setCurrentIndex(std::max(0, m_list->currentIndex()), true);
            return true;
        }
        // Left, Right and Down are swallowed so the focus stays on Retry. Other keys, such as
        // Enter, go on to the button.
        return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Down;
    }
    return QWidget::eventFilter(watched, event);
}

void MovieGridBase::clearItems()
{
    m_items.clear();
    // reset(0) drops every card first. With no items left, jumpToTop then only scrolls to the top.
    m_list->reset(0);
    jumpToTop();
    m_empty->hide();
    m_failure->hide();
    m_list->show();
}

void MovieGridBase::showFailure(const MediaServerApi::Outcome &outcome)
{
    // A failed load counts as loaded too.
    m_loaded = true;
    const bool none = m_items.isEmpty();
    m_empty->hide();
    // When titles are already shown (a later page failed), the grid stays visible and the panel
    // shrinks to a compact strip under it.
    m_list->setVisible(!none);
    m_failure->setCompact(!none);
    // In place of the grid it takes the rest of the height; under titles only what it needs.
    static_cast<QBoxLayout *>(layout())->setStretchFactor(m_failure, none ? 1 : 0);
    // Retry takes the focus from the grid (or from nowhere), not from the tab row or the
    // title bar, where the user may be on the way to another tab.
    QWidget *focus = QApplication::focusWidget();
    auto *top = Navigator::instance().top();
    const bool onTop = top && top->isAncestorOf(this);
    // If the focus is on one of this grid's cards, or on nothing, Retry takes it. If it is on the
    // tab row, which is inside the top screen but outside this grid, Retry leaves it there. A
    // focus outside the top screen is taken as well.
    const bool take = onTop && isVisible() && (!focus || isAncestorOf(focus) || !top->isAncestorOf(focus));
    m_failure->showFailure(outcome.reason, take);
    // An ended session goes to ServerSession, with retry as what runs after the user signs in
    // again. The panel has already been shown by then.
    if (outcome.failure == MediaServerApi::Failure::SessionEnded)
        ServerSession::ended(this, m_api.source(), [this] { retry(); });
}

void MovieGridBase::refresh()
{
    // The flag is cleared before reload, so a change that comes in later marks the grid stale
    // again.
    m_stale = false;
    reload();
}

void MovieGridBase::showItems(const QList<Item> &items, bool append)
{
    m_loaded = true;
    // This is read first, because the panel is hidden further down.
    const bool onRetry = m_failure->focusOnRetry();
    // first is the index of the first new title. With 48 titles shown and a page appended it is
    // 48; on a replace it is 0.
    const int first = append ? int(m_items.size()) : 0;
    if (append) {
        m_items += items;
        m_list->append(int(items.size()));
    } else {
        // Reloaded under the user's eyes: the focus stays in the grid, on its first card, or
        // goes back to the tab row when the grid is now empty.
        const bool hadFocus = isAncestorOf(QApplication::focusWidget());
        m_items = items;
        m_list->reset(int(m_items.size()));
        jumpToTop();
        // jumpToTop made the first card current. If focusCard cannot place the focus, the tab row
        // is asked to take it.
        if (hadFocus && !focusCard())
            emit tabRowWanted();
    }
    m_empty->setVisible(m_items.isEmpty());
    m_list->setVisible(!m_items.isEmpty());
    m_failure->hide();
    // Retry goes away under the focus: it moves to the first title that came, or to the tabs.
    if (onRetry) {
        if (m_items.isEmpty())
            emit tabRowWanted();
        else
            m_list->setCurrentIndex(std::min(first, int(m_items.size()) - 1), true);
    }
}

bool MovieGridBase::focusCard()
{
    // Retry takes the focus only when no titles are shown. Under titles the cards take it.
    if (m_items.isEmpty() && !m_failure->isHidden()) {
        m_failure->retryButton()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (m_items.isEmpty())
        return false;
    m_list->setCurrentIndex(std::max(0, m_list->currentIndex()), true);
    return true;
}

void MovieGridBase::jumpToTop()
{
    // With no items there is no index 0 to make current, so only the scroll position resets.
    if (!m_items.isEmpty())
        m_list->setCurrentIndex(0, false);
    m_list->verticalScrollBar()->setValue(0);
}

bool MovieGridBase::cardKey(int index, int key)
{
    const int count = int(m_items.size());
    switch (key) {
    case Qt::Key_Up:
        // With 6 columns, indices 0 to 5 form the top row, and Up there hands the focus to the tab
        // row.
        if (index < m_columns) {
            emit tabRowWanted();
            return true;
        }
        return false;
    case Qt::Key_Left:
        // Left stops on the first column, for example at index 6 with 6 columns.
        return index % m_columns == 0;
    case Qt::Key_Right:
        // Right stops on the last column or on the last card. With 6 columns and 10 titles, index
        // 9 stops even though it is only fourth in its row.
        return index % m_columns == m_columns - 1 || index + 1 == count;
    case Qt::Key_Down:
        // Nothing lies below the grid: the last row keeps the focus (more titles may be on
        // their way).
        return index / m_columns == (count - 1) / m_columns;
    default:
        return false;
    }
}

MovieGrideView::MovieGrideView(Item tab, MediaServerApi api, QWidget *parent)
    : MovieGridBase(std::move(tab), std::move(api), gridColumns, 0.8, parent)
    , m_paging(m_tab.type.value_or(QString()) != QLatin1String("favorite"))
{
    setObjectName(QStringLiteral("MovieGrideView"));
    // A stored value that is missing or not "1", "2" or "3" falls back to "1".
    m_sort = Global::instance().pref->text(StoreKeys::mediaMovieSort).value_or(QStringLiteral("1"));
    if (m_sort != u"1" && m_sort != u"2" && m_sort != u"3")
        m_sort = QStringLiteral("1");
    // More titles as the focus comes within two rows of the end, or the scroll bar reaches it.
    connect(list(), &FocusList::currentChanged, this, [this](int index) {
        // With 48 titles and 6 columns, any index from 36 up asks for more. Whether a request goes
        // out is decided by m_paging.more().
        if (index >= int(m_items.size()) - 2 * gridColumns)
            loadMore();
    });
    connect(list()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // value > 0 keeps a grid too short to scroll, whose maximum is 0, from asking on every
        // change of the scroll bar.
        if (value > 0 && value >= list()->verticalScrollBar()->maximum())
            loadMore();
    });
    connect(list(), &FocusList::activated, this, &MovieGrideView::choose);
}

void MovieGrideView::startLoading()
{
    // When start() returns no ticket, no request is made.
    if (auto ticket = m_paging.start())
        load(*ticket);
}

void MovieGrideView::loadMore()
{
    if (auto ticket = m_paging.more())
        load(*ticket);
}

void MovieGrideView::load(GridPaging::Ticket ticket)
{
    // In the reply, m_loading is taken from m_paging.loading() rather than simply cleared, so it
    // follows GridPaging's own state.
    m_loading = true;
    m_api.tabPage(m_tab, ticket.page, MediaServerApi::sortOrderOf(m_sort), this,
                  [this, ticket](const MediaServerApi::Outcome &outcome, const MediaItemReader::Page &page) {
                      if (outcome.failure == MediaServerApi::Failure::Cancelled) {
                          // A cancelled request is handed back to GridPaging but shows nothing.
                          m_paging.failed(ticket);
                          m_loading = m_paging.loading();
                          return;
                      }
                      if (!outcome.ok()) {
                          // The failure is shown only when failed() accepts the ticket.
                          if (m_paging.failed(ticket)) {
                              m_loading = m_paging.loading();
                              showFailure(outcome);
                          }
                          return;
                      }
                      // A reply to a request made before a sort change is dropped.
                      if (!m_paging.received(ticket, page.entries))
                          return;
                      m_loading = m_paging.loading();
                      // Page 1 replaces the titles, and any later page is appended to them.
                      showItems(page.items, ticket.page > 1);
                  });
}

void MovieGrideView::retry()
{
    // The page that failed: the first again, or the next one.
    if (auto ticket = m_paging.lastPage() == 0 ? m_paging.start() : m_paging.more())
        load(*ticket);
}

bool MovieGrideView::showsChangesOf(UserDataChange kind) const
{
    // Only the favourites tab reacts, and only to favourite changes.
    return kind == UserDataChange::Favorite && m_tab.type.value_or(QString()) == QLatin1String("favorite");
}

void MovieGrideView::reload()
{
    m_paging.reset();
    startLoading();
}

void MovieGrideView::changeSort(const QString &sort)
{
    // An unchanged or unknown order is ignored before anything is stored.
    if (sort == m_sort || (sort != u"1" && sort != u"2" && sort != u"3"))
        return;
    m_sort = sort;
    Global::instance().pref->setText(StoreKeys::mediaMovieSort, sort);
    // The favourites come in one fixed order: nothing to reload.
    if (m_tab.type.value_or(QString()) == QLatin1String("favorite"))
        return;
    // Paging is reset, m_loading is cleared and the grid is emptied before the first page in the
    // new order is requested.
    m_paging.reset();
    m_loading = false;
    clearItems();
    startLoading();
}

void MovieGrideView::choose(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // A title marked or played there shows its new mark in place: the focus and the scroll
    // stay where the user left them.
    const UserDataChanged forward = changeForwarder();
    const QPointer<MovieGrideView> self(this);
    const Item item = m_items.at(index);
    MovieCard::open(m_api.source(), item, [self, forward, item](UserDataChange change) {
        // A favourite change leaves the played mark and the unplayed count as they are, so only
        // other changes read the item again. Every change still goes to the page.
        if (self && change != UserDataChange::Favorite)
            self->refreshMarks(item);
        forward(change);
    });
}

void MovieGrideView::refreshMarks(const Item &item)
{
    // The loop goes through all of m_items, so every card whose item has the same id is updated.
    // Only cards whose marks actually differ are redrawn by list()->change(i).
    m_api.details(item, this, [this](const MediaServerApi::Outcome &outcome, const MediaServerApi::Details &details) {
        if (!outcome.ok())
            return;
        for (int i = 0; i < m_items.size(); ++i) {
            Item &shown = m_items[i];
            if (shown.id != details.item.id)
                continue;
            if (shown.played == details.item.played && shown.unplayedCount == details.item.unplayedCount)
                continue;
            shown.played = details.item.played;
            shown.unplayedCount = details.item.unplayedCount;
            list()->change(i);
        }
    });
}

MovieCardBase *MovieGrideView::makeCard(int index)
{
    const Item &item = m_items.at(index);
    return MovieCard::of(m_api, item);
}

MovieGrideView2::MovieGrideView2(Item tab, MediaServerApi api, QWidget *parent)
    : MovieGridBase(std::move(tab), std::move(api), gridColumns, 1.1, parent)
{
    setObjectName(QStringLiteral("MovieGrideView2"));
    connect(list(), &FocusList::activated, this, &MovieGrideView2::choose);
}

ServerPlayback MovieGrideView2::playbackOf(const Item &item, const NetworkFolder &source)
{
    ServerPlayback playback;
    playback.item = item;
    playback.source = source;
    // The start position comes from the item's saved ticks through MediaItemReader.
    playback.startMs = MediaItemReader::startPositionMs(item.playbackPositionTicks);
    playback.title = item.name.value_or(QString());
    // In the resume row an episode's name is its series' and its year the episode's name.
    if (item.type == QLatin1String("Episode"))
        playback.title += u' ' + item.seasonName.value_or(QString()) + QStringLiteral(": ") + item.year.value_or(QString());
    return playback;
}

void MovieGrideView2::choose(int index)
{
    // m_opening blocks a second choice while an episode's season is being fetched.
    if (m_opening || index < 0 || index >= m_items.size())
        return;
    const Item item = m_items.at(index);
    ServerPlayback playback = playbackOf(item, m_api.source());
    const QString type = item.type.value_or(QString());
    if (type == QLatin1String("Movie")) {
        // A movie plays as a one-item list. Any type other than Movie or Episode plays with no
        // list at all.
        playback.items = {item};
        openPlayer(playback);
        return;
    }
    if (type != QLatin1String("Episode")) {
        openPlayer(playback);
        return;
    }
    m_opening = true;
    m_api.resumeEpisodes(item.seriesId.value_or(QString()), item.seasonId.value_or(QString()), this,
                         [this, playback](const MediaServerApi::Outcome &outcome, const QList<Item> &episodes) mutable {
        // This is cleared before the cancel check, so a cancelled fetch does not block later
        // choices.
        m_opening = false;
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        playback.items = episodes;
        // Play starts at the chosen episode's place in the list, or at index 0 when it is not
        // found there.
        playback.index = 0;
        for (int i = 0; i < playback.items.size(); ++i) {
            if (playback.items.at(i).id == playback.item.id) {
                playback.index = i;
                break;
            }
        }
        openPlayer(playback);
    });
}

void MovieGrideView2::openPlayer(ServerPlayback playback)
{
    // The user may have left the home while the episodes were on their way.
    if (!isVisible())
        return;
    const UserDataChanged changed = changeForwarder();
    // The player reports its end through played, and the forwarder turns that into a Played
    // change, a kind this grid's showsChangesOf accepts.
    playback.played = [changed](const PlaybackResult &) { changed(UserDataChange::Played); };
    Navigator::instance().open<Screen::ServerVideoPlayer>(playback);
}

bool MovieGrideView2::showsChangesOf(UserDataChange kind) const
{
    return kind == UserDataChange::Played || kind == UserDataChange::Watched;
}

void MovieGrideView2::startLoading()
{
    m_loading = true;
    // This always asks for page 1 in name order, and only the first resumeLimit titles of the
    // reply are kept.
    m_api.tabPage(m_tab, 1, MediaServerApi::SortOrder::ByName, this,
                  [this](const MediaServerApi::Outcome &outcome, const MediaItemReader::Page &page) {
                      m_loading = false;
                      if (outcome.failure == MediaServerApi::Failure::Cancelled)
                          return;
                      if (!outcome.ok()) {
                          showFailure(outcome);
                          return;
                      }
                      showItems(page.items.mid(0, MediaServerApi::resumeLimit), false);
                  });
}

MovieCardBase *MovieGrideView2::makeCard(int index)
{
    const Item &item = m_items.at(index);
    // With preferBackdrop true, the landscape card takes the backdrop first, both images at width
    // 600.
    return new MovieCard2(item, MovieCardBase::pictureOf(m_api, item, true, 600, 600));
}
