#pragma once

#include "core/GridPaging.h"
#include "core/MediaServerApi.h"
#include "media_server/Screens.h"
#include "models/Item.h"
#include "media_server/MovieCard.h"

#include <QWidget>

class FailurePanel;
class FocusList;
class QLabel;

// What the two grids of the movie home share: the cards on the one list control, the key
// rules that keep the focus inside the grid and hand it back to the tab row (Up on the top
// row), going back to the top when the tab row takes the focus, the empty state, and a failed
// load with its reason and Retry (in place of the grid, or under the titles shown when a
// further page failed). The grid loads when first shown, and again when shown after its
// first load failed. A session the server ended goes to ServerSession, and the grid reloads
// once the user has signed in again.
class MovieGridBase : public QWidget {
    Q_OBJECT
public:
    MovieGridBase(Item tab, MediaServerApi api, int columns, qreal widthPerHeight, QWidget *parent = nullptr);

    const Item &tab() const { return m_tab; }
    const QList<Item> &items() const { return m_items; }
    FocusList *list() const { return m_list; }
    bool loading() const { return m_loading; }
    // Whether the grid has loaded at least once (with or without success).
    bool loaded() const { return m_loaded; }
    int columns() const { return m_columns; }
    // Gives the focus to the current card (the first after a jump to the top), or to Retry
    // when the first load failed; false when the grid has neither.
    bool focusCard();
    FailurePanel *failurePanel() const { return m_failure; }
    // Goes back to the top at once, the first card current.
    void jumpToTop();
    // The user changed data of this source elsewhere: a grid that shows such data loads again
    // (once on screen), the first card taking the focus if the grid had it.
    void showChange(UserDataChange change);

signals:
    // A screen opened from this grid changed data of the source (the page passes it on to
    // its other grids).
    void userDataChanged(UserDataChange change);

signals:
    // The focus leaves the grid for the tab row (Up on the top row, or the grid emptied
    // under the focus).
    void tabRowWanted();

protected:
    void showEvent(QShowEvent *event) override;
    virtual void startLoading() = 0;
    // Whether a change of the user's data of this kind is shown by the grid.
    virtual bool showsChangesOf(UserDataChange) const { return false; }
    // Tells the page of a change made on a screen this grid opened (userDataChanged).
    UserDataChanged changeForwarder();
    virtual void reload() { startLoading(); }
    virtual MovieCardBase *makeCard(int index) = 0;
    // Replaces or extends the shown items.
    void showItems(const QList<Item> &items, bool append);
    // Empties the grid for a new load (another order): neither the empty text nor a failure.
    void clearItems();
    // A load failed: its reason and Retry, which calls retry(); an ended session also goes
    // to ServerSession.
    void showFailure(const MediaServerApi::Outcome &outcome);
    virtual void retry() = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether a key on the card at index stops there (card key rules).
    bool cardKey(int index, int key);

    Item m_tab;
    MediaServerApi m_api;
    QList<Item> m_items;
    bool m_loading = false;
    bool m_loaded = false;

private:
    void refresh();

    int m_columns;
    qreal m_aspect;
    FocusList *m_list;
    QLabel *m_empty;
    FailurePanel *m_failure;
    bool m_started = false;
    bool m_stale = false;
};

// A library or the favourites as a grid of posters, six to a row, paged 48 titles at a time
// as the focus (or the scroll bar) nears the end, in the stored sort order.
class MovieGrideView final : public MovieGridBase {
    Q_OBJECT
public:
    MovieGrideView(Item tab, MediaServerApi api, QWidget *parent = nullptr);

    static constexpr int gridColumns = 6;
    QString sort() const { return m_sort; }
    // Loads again in another order ("1", "2" or "3"), which is stored for the next grids.
    void changeSort(const QString &sort);
    const GridPaging &paging() const { return m_paging; }

protected:
    void startLoading() override;
    void retry() override;
    MovieCardBase *makeCard(int index) override;
    // The favourites follow marks set elsewhere.
    bool showsChangesOf(UserDataChange kind) const override;
    void reload() override;

private:
    void loadMore();
    void load(GridPaging::Ticket ticket);
    void choose(int index);
    // Reads the marks of item again and redraws its cards.
    void refreshMarks(const Item &item);

    GridPaging m_paging;
    QString m_sort;
};

// The resume row: up to 24 started titles as landscape cards with their progress, four to a
// row.
class MovieGrideView2 final : public MovieGridBase {
    Q_OBJECT
public:
    MovieGrideView2(Item tab, MediaServerApi api, QWidget *parent = nullptr);

    static constexpr int gridColumns = 4;

    // What choosing a card plays, before its list is known: the item from its saved position
    // (none when it has none), titled by its name, or for an episode "<series> <season>: <name>".
    static ServerPlayback playbackOf(const Item &item, const NetworkFolder &source);

protected:
    void startLoading() override;
    void retry() override { startLoading(); }
    MovieCardBase *makeCard(int index) override;
    // The row follows what was just watched (progress and order) once the stop is reported.
    bool showsChangesOf(UserDataChange kind) const override;

private:
    // Plays the card's item at once; an episode with the episodes of its season.
    void choose(int index);
    void openPlayer(ServerPlayback playback);

    bool m_opening = false;
};
