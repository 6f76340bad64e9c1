/*
 * Shows entries as FocusButton cells in a scrolling vertical list, horizontal row or wrapping
 * grid, and only keeps widgets for entries near the scrolled view. m_cells holds one QPointer per
 * entry, null where no widget exists. Each live cell stores its index in a dynamic property, and
 * indexOf checks that property against m_cells. Sizes come from rule functions that relayout and
 * cellRect evaluate on every call. relayout sizes the content widget, moves the live cells and
 * calls materialise, which makes or drops cells. Arrow keys reach the list through onCellKey and
 * focus changes through eventFilter; both keep m_current in step and scroll to it.
 */
#include "controls/FocusList.h"

#include "controls/EnsureVisible.h"
#include "controls/FocusButton.h"
#include "controls/FocusKeyboardListener.h"
#include "tool/Units.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace {
// Dynamic property name holding a cell's entry index. A value of -1 marks a cell that is being
// discarded, so indexOf no longer maps it to an entry.
constexpr char indexProperty[] = "focusListIndex";
// Without a laid-out viewport, cells are made for this many pixels of the list.
constexpr int defaultExtent = 1000;
} // namespace

FocusList::FocusList(Flow flow, QWidget *parent)
    : QScrollArea(parent)
    , m_flow(flow)
    , m_cellSize([] { return QSize(0, 40); })
    , m_spacing([] { return 0; })
    , m_margins([] { return QMargins(); })
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // The list never takes the focus itself; only its cells and header controls do.
    setFocusPolicy(Qt::NoFocus);
    // relayout sizes the content widget from the cell geometry; a resizable widget would be
    // stretched to the viewport instead.
    setWidgetResizable(false);
    const bool horizontal = flow == Flow::Horizontal;
    // Only the axis of the flow scrolls: a horizontal row scrolls sideways, a list or grid scrolls
    // down.
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("QScrollBar { background: transparent; width: 6px; height: 6px; }"
                                 "QScrollBar::handle { background: rgba(255,255,255,80); border-radius: 3px; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"));
    setWidget(m_content);
    // setWidget turns the content's background filling on; the list shows the screen's.
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Every scroll step makes the cells that come near the view and drops those far from it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FocusList::materialise);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FocusList::materialise);
    // A change of design units re-evaluates every size rule through relayout.
    connect(&units(), &Units::changed, this, &FocusList::relayout);
}

FocusList::~FocusList() = default;

void FocusList::setCellSize(std::function<QSize()> rule)
{
    m_cellSize = std::move(rule);
    relayout();
}

void FocusList::setEqualColumns(int columns, qreal widthPerHeight)
{
    // Spacing is reset before setCellSize so that its relayout already sees gapless cells.
    m_spacing = [] { return 0; };
    setCellSize([this, columns, widthPerHeight] {
        // The rule reads the viewport each time, so it follows resizes. Example: viewport 1201
        // wide with 4 columns gives 1200/4 = 300; widthPerHeight 1.5 gives a height of 200. A
        // columns value of 0 is treated as 1.
        const int width = (viewport()->width() - 1) / std::max(1, columns);
        return QSize(std::max(1, width), std::max(1, qRound(width / widthPerHeight)));
    });
}

void FocusList::setSpacing(std::function<int()> rule)
{
    m_spacing = std::move(rule);
    relayout();
}

void FocusList::setContentMargins(std::function<QMargins()> rule)
{
    m_margins = std::move(rule);
    relayout();
}

void FocusList::setHeader(QWidget *header, std::function<int()> height)
{
    m_header = header;
    m_headerHeight = std::move(height);
    // Parenting the header to the content widget makes it scroll with the cells.
    header->setParent(m_content);
    header->show();
    // relayout puts the header at the top margin with its rule's height and pushes the first cell
    // below it.
    relayout();
    // A control of the header that takes the focus shows with the whole header: back to the top.
    connect(qApp, &QApplication::focusChanged, this, &FocusList::onFocusChanged, Qt::UniqueConnection);
}

void FocusList::onFocusChanged(QWidget *, QWidget *now)
{
    // The handler sees every focus change in the application and acts only when the new focus lies
    // inside the header.
    if (now && m_header && m_header->isAncestorOf(now))
        animateScroll(verticalScrollBar(), 0);
}

void FocusList::reset(int n)
{
    // The focused cell goes last, once its successor holds the focus.
    QWidget *focused = QApplication::focusWidget();
    // hadFocus is true only when the focus is on one of this list's live cells; focus on a header
    // control does not count.
    const bool hadFocus = focused && m_content->isAncestorOf(focused) && indexOf(focused) >= 0;
    std::vector<QPointer<FocusButton>> old;
    old.swap(m_cells);
    m_cells.resize(std::max(0, n));
    // The current index is clamped into the new range. Example: current 7 with n 5 gives 4, and n
    // 0 gives -1.
    m_current = n == 0 ? -1 : std::clamp(m_current, 0, n - 1);
    // A new count lets nearEnd fire again.
    m_nearEndFiredAt = -1;
    for (auto &c : old) {
        // The focused cell survives this loop so that the focus stays in the list until
        // setCurrentIndex gives it to the new cell.
        if (c && c != focused) {
            c->hide();
            c->deleteLater();
        }
    }
    relayout();
    // relayout has made the cells near the view; this makes the current cell and moves the focus
    // to it.
    if (hadFocus && m_current >= 0)
        setCurrentIndex(m_current, true);
    if (focused && hadFocus) {
        // With the index cleared, signals still queued from the old cell resolve to no entry.
        focused->setProperty(indexProperty, -1);
        focused->hide();
        focused->deleteLater();
    }
}

void FocusList::append(int n)
{
    // Appending is inserting at count(), after the last entry.
    insert(count(), n);
}

void FocusList::insert(int index, int n)
{
    if (n <= 0)
        return;
    // An out-of-range index is clamped, so it prepends or appends instead of failing.
    index = std::clamp(index, 0, count());
    // New slots start empty; materialise, run from relayout, makes their cells if they fall near
    // the view.
    m_cells.insert(m_cells.begin() + index, n, QPointer<FocusButton>());
    // The current entry moves with its data. Example: current 5 with 2 inserted at 3 becomes 7; an
    // insert at the current index also shifts it.
    if (m_current >= index)
        m_current += n;
    // Later cells still carry their old indices until renumbered, and relayout places them by
    // index.
    renumber(index);
    relayout();
}

void FocusList::remove(int index, int n)
{
    // An out-of-range index or a non-positive n does nothing.
    if (index < 0 || index >= count() || n <= 0)
        return;
    // n is clipped to the entries that exist. Example: count 10, index 8, n 5 removes 2.
    n = std::min(n, count() - index);
    const bool currentGoes = m_current >= index && m_current < index + n;
    QWidget *focused = QApplication::focusWidget();
    // The focus is only restored when the focused widget is the current cell being removed.
    const bool hadFocus = currentGoes && focused && cellAt(m_current) == focused;
    std::vector<QPointer<FocusButton>> gone(m_cells.begin() + index, m_cells.begin() + index + n);
    m_cells.erase(m_cells.begin() + index, m_cells.begin() + index + n);
    // A current index past the block shifts back. One inside the block moves to the entry that now
    // sits at index, or to the last entry. Example: count 10, remove 8 and 9 with current 9 gives
    // min(8, 7) = 7.
    if (m_current >= index + n)
        m_current -= n;
    else if (currentGoes)
        m_current = count() == 0 ? -1 : std::min(index, count() - 1);
    renumber(index);
    relayout();
    // The focus moves to a surviving cell before the removed cells are hidden, so it never leaves
    // the list.
    if (hadFocus && m_current >= 0)
        setCurrentIndex(m_current, true);
    for (auto &c : gone) {
        if (c) {
            // Cleared indices make the removed cells' pending clicks and presses report nothing.
            c->setProperty(indexProperty, -1);
            c->hide();
            c->deleteLater();
        }
    }
}

void FocusList::change(int index)
{
    // Only a live cell is remade. An entry without a widget gets a fresh cell whenever it is next
    // made.
    if (index < 0 || index >= count() || !m_cells[index])
        return;
    QPointer<FocusButton> old = m_cells[index];
    const bool hadFocus = old->hasFocus();
    // Clearing the slot lets make store the new cell; the QPointer still reaches the old one.
    m_cells[index] = nullptr;
    FocusButton *cell = make(index);
    // The new cell takes the focus before the old one hides, so the focus does not fall out of the
    // list.
    if (hadFocus)
        cell->setFocus(Qt::OtherFocusReason);
    old->setProperty(indexProperty, -1);
    old->hide();
    old->deleteLater();
}

FocusButton *FocusList::cellAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // The result is null for an entry whose cell is not currently made.
    return m_cells[index];
}

FocusButton *FocusList::ensureCell(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    if (!m_cells[index])
        make(index);
    return m_cells[index];
}

int FocusList::indexOf(const QWidget *cell) const
{
    if (!cell)
        return -1;
    const QVariant v = cell->property(indexProperty);
    if (!v.isValid())
        return -1;
    const int i = v.toInt();
    // The stored index must still point back at this very cell. A cell that was renumbered,
    // dropped or belongs to another list answers -1.
    return (i >= 0 && i < count() && m_cells[i] == cell) ? i : -1;
}

void FocusList::setCurrentIndex(int index, bool focus)
{
    if (index < 0 || index >= count())
        return;
    const bool changed = index != m_current;
    m_current = index;
    FocusButton *cell = ensureCell(index);
    // A visible list animates to the cell; a hidden one jumps.
    scrollTo(index, isVisible());
    if (focus) {
        // A hidden cell cannot take the focus, so the request waits in m_focusWhenShown until
        // showEvent.
        if (isVisible() && cell->isVisible())
            cell->setFocus(Qt::OtherFocusReason);
        else
            m_focusWhenShown = true;
    }
    // currentChanged and the paging check only run when the index really changed.
    if (changed) {
        emit currentChanged(index);
        checkNearEnd();
    }
}

// The rectangle comes purely from the rules and the index, so it is valid whether or not the cell
// exists.
QRect FocusList::cellRect(int index) const
{
    const QMargins m = m_margins();
    const int gap = m_spacing();
    QSize size = m_cellSize();
    const QSize view = viewport()->size();
    // The header only offsets cells in the vertical list and the grid.
    const int header = (m_header && m_flow != Flow::Horizontal) ? m_headerHeight() : 0;
    switch (m_flow) {
    case Flow::Vertical:
        // Example: viewport 800 wide, margins 10, gap 4, size (0, 40), header 60, index 3 gives
        // (10, 10+60+3*44 = 202, 780, 40).
        if (size.width() <= 0)
            size.setWidth(std::max(0, view.width() - m.left() - m.right()));
        return {m.left(), m.top() + header + index * (size.height() + gap), size.width(), size.height()};
    case Flow::Horizontal:
        if (size.height() <= 0)
            size.setHeight(std::max(0, view.height() - m.top() - m.bottom()));
        return {m.left() + index * (size.width() + gap), m.top(), size.width(), size.height()};
    case Flow::Grid:
        break;
    }
    // The grid uses the column count from the last relayout.
    const int col = index % m_columns;
    const int line = index / m_columns;
    return {m.left() + col * (size.width() + gap), m.top() + header + line * (size.height() + gap), size.width(),
            size.height()};
}

void FocusList::relayout()
{
    const QMargins m = m_margins();
    const int gap = m_spacing();
    const QSize cell = m_cellSize();
    const QSize view = viewport()->size();
    if (m_flow == Flow::Grid) {
        const int avail = view.width() - m.left() - m.right();
        // Example: available width 1000, cell width 240, gap 16 gives 1016/256 = 3 columns, since
        // 4 would need 1008 pixels. There is always at least one column.
        m_columns = std::max(1, (avail + gap) / std::max(1, cell.width() + gap));
    } else {
        m_columns = 1;
    }
    const int header = (m_header && m_flow != Flow::Horizontal) ? m_headerHeight() : 0;
    // The header spans the width inside the margins; in horizontal flow its height is 0.
    if (m_header)
        m_header->setGeometry(m.left(), m.top(), std::max(0, view.width() - m.left() - m.right()), header);
    QSize content;
    if (m_flow == Flow::Horizontal) {
        // A row ends at the right edge of its last cell plus the right margin, and is as tall as
        // the viewport so it never scrolls down.
        const int w = count() == 0 ? 0 : cellRect(count() - 1).right() + 1;
        content = QSize(w + m.right(), view.height());
    } else {
        // Lines are rounded up: 10 entries in 3 columns take 4 lines. The height ends at the
        // bottom of the last line's first cell.
        const int lines = (count() + m_columns - 1) / m_columns;
        // An empty list still keeps room for the top margin and the header.
        const int h = lines == 0 ? m.top() + header : cellRect((lines - 1) * m_columns).bottom() + 1;
        content = QSize(view.width(), h + m.bottom());
    }
    m_content->resize(content);
    // Only live cells are moved; the others get their geometry when made.
    for (int i = 0; i < count(); ++i) {
        if (m_cells[i])
            place(i);
    }
    materialise();
}

void FocusList::materialise()
{
    if (count() == 0)
        return;
    const bool horizontal = m_flow == Flow::Horizontal;
    const int value = horizontal ? horizontalScrollBar()->value() : verticalScrollBar()->value();
    int extent = horizontal ? viewport()->width() : viewport()->height();
    // When hidden or not yet laid out, the viewport's size is meaningless, so cells are made for
    // defaultExtent pixels.
    if (extent <= 1 || !isVisible())
        extent = defaultExtent;
    // One view's worth of cells beyond each edge, so that moves and scrolls find them ready.
    const int from = value - extent;
    const int to = value + 2 * extent;
    const QRect first = cellRect(0);
    const int step = horizontal ? first.width() + m_spacing() : first.height() + m_spacing();
    const int origin = horizontal ? first.left() : first.top();
    const int firstLine = std::max(0, (from - origin) / std::max(1, step));
    const int lastLine = std::max(0, (to - origin) / std::max(1, step));
    const int lo = std::min(count(), firstLine * m_columns);
    const int hi = std::min(count(), (lastLine + 1) * m_columns);
    QWidget *focused = QApplication::focusWidget();
    // Cells outside the window are dropped, except the current cell and the focused one, which
    // always stay.
    for (int i = 0; i < count(); ++i) {
        if (i >= lo && i < hi) {
            if (!m_cells[i])
                make(i);
        } else if (m_cells[i] && i != m_current && m_cells[i] != focused) {
            drop(i);
        }
    }
}

FocusButton *FocusList::make(int index)
{
    Q_ASSERT(m_factory);
    // The factory only builds the widget; the list then parents, indexes, places and wires it.
    FocusButton *cell = m_factory(index);
    cell->setParent(m_content);
    cell->setProperty(indexProperty, index);
    // The filter lets eventFilter see FocusIn on the cell however the focus arrives.
    cell->installEventFilter(this);
    QPointer<FocusButton> guard(cell);
    // Key presses on the cell go to onCellKey, and long presses become longPressed. The lambdas
    // capture the cell, not its index, and look the index up when called, so they follow
    // renumbering and go silent once the index is cleared.
    new FocusKeyboardListener(
        cell, [this, cell](int key) { return onCellKey(cell, key); },
        [this, cell](int) {
            const int i = indexOf(cell);
            if (i >= 0)
                emit longPressed(i);
            return true;
        });
    connect(cell, &QAbstractButton::clicked, this, [this, cell] {
        const int i = indexOf(cell);
        if (i >= 0)
            emit activated(i);
    });
    connect(cell, &FocusButton::longPressed, this, [this, cell] {
        const int i = indexOf(cell);
        if (i >= 0)
            emit longPressed(i);
    });
    m_cells[index] = cell;
    place(index);
    // A child made after its parent was shown stays hidden unless shown. Cells made while hidden
    // are shown in showEvent.
    if (m_content->isVisible())
        cell->show();
    return cell;
}

void FocusList::place(int index)
{
    // The slot must hold a live cell.
    m_cells[index]->setGeometry(cellRect(index));
}

void FocusList::drop(int index)
{
    // The copy keeps the cell reachable after its slot is cleared.
    QPointer<FocusButton> cell = m_cells[index];
    m_cells[index] = nullptr;
    cell->setProperty(indexProperty, -1);
    cell->hide();
    cell->deleteLater();
}

void FocusList::renumber(int from)
{
    // Only live cells carry an index; empty slots get theirs when made.
    for (int i = from; i < count(); ++i) {
        if (m_cells[i])
            m_cells[i]->setProperty(indexProperty, i);
    }
}

// A result of -1 or any negative value means there is no neighbour, and onCellKey then leaves the
// key unhandled. Up and Left from index 0 already give -1.
int FocusList::neighbour(int index, int key) const
{
    const int n = count();
    switch (m_flow) {
    case Flow::Vertical:
        if (key == Qt::Key_Up)
            return index - 1;
        if (key == Qt::Key_Down)
            return index + 1 < n ? index + 1 : -1;
        return -1;
    case Flow::Horizontal:
        if (key == Qt::Key_Left)
            return index - 1;
        if (key == Qt::Key_Right)
            return index + 1 < n ? index + 1 : -1;
        return -1;
    case Flow::Grid:
        break;
    }
    const int cols = m_columns;
    switch (key) {
    case Qt::Key_Left:
        return index % cols == 0 ? -1 : index - 1;
    case Qt::Key_Right:
        // Example with 4 columns and 10 entries: Right from 3 ends the line, and Right from 9 has
        // no next entry.
        return (index % cols == cols - 1 || index + 1 >= n) ? -1 : index + 1;
    case Qt::Key_Up:
        return index - cols;
    case Qt::Key_Down:
        if (index + cols < n)
            return index + cols;
        // From a full line onto a shorter last line: its last cell.
        return index / cols < (n - 1) / cols ? n - 1 : -1;
    default:
        return -1;
    }
}

bool FocusList::onCellKey(FocusButton *cell, int key)
{
    const int index = indexOf(cell);
    if (index < 0)
        return false;
    // The key handler runs first, then the activate keys, then the arrows; anything else is left
    // unhandled.
    if (m_keyHandler && m_keyHandler(index, key))
        return true;
    if (FocusButton::isActivateKey(key)) {
        emit activated(index);
        return true;
    }
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow)
        return false;
    const int next = neighbour(index, key);
    if (next < 0)
        return false;
    // setCurrentIndex focuses the cell. The FocusIn then seen by eventFilter finds m_current
    // already equal, so currentChanged fires once.
    setCurrentIndex(next, true);
    return true;
}

void FocusList::scrollTo(int index, bool animate)
{
    const QRect r = cellRect(index);
    const bool horizontal = m_flow == Flow::Horizontal;
    QScrollBar *bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    const int view = horizontal ? viewport()->width() : viewport()->height();
    // EnsureVisible turns the cell's span, the view length, the alignment and the bar's maximum
    // into a scroll value.
    const int target = EnsureVisible::targetValue(horizontal ? r.left() : r.top(), horizontal ? r.width() : r.height(),
                                                  view, m_alignment, bar->maximum());
    if (bar->value() == target)
        return;
    if (!animate) {
        // A running animation is stopped so that it does not overwrite the jump.
        if (auto *running = bar->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
            running->stop();
        bar->setValue(target);
        return;
    }
    animateScroll(bar, target);
}

void FocusList::animateScroll(QScrollBar *bar, int target)
{
    if (bar->value() == target)
        return;
    if (auto *running = bar->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
        running->stop();
    // The animation is a child of the bar, which lets the findChild calls stop it.
    // DeleteWhenStopped frees it after it finishes or is stopped.
    auto *anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(EnsureVisible::durationMs);
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void FocusList::checkNearEnd()
{
    // nearEnd fires once per count. Example: distance 5 and count 50: current 45 fires and records
    // 50, and later moves stay silent until the count changes.
    if (m_nearEndDistance <= 0 || m_current < 0 || m_nearEndFiredAt == count())
        return;
    if (m_current >= count() - m_nearEndDistance) {
        m_nearEndFiredAt = count();
        emit nearEnd();
    }
}

void FocusList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // After a resize the cells are laid out again and the current cell is put back in place
    // without animation.
    relayout();
    if (m_current >= 0)
        scrollTo(m_current, false);
}

void FocusList::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Layout is redone with the real viewport size; cells made while the list was hidden are then
    // shown.
    relayout();
    for (auto &c : m_cells) {
        if (c)
            c->show();
    }
    // A focus request made while hidden is honoured now, after a jump to the cell.
    if (m_focusWhenShown && m_current >= 0) {
        m_focusWhenShown = false;
        if (FocusButton *cell = ensureCell(m_current)) {
            scrollTo(m_current, false);
            cell->setFocus(Qt::OtherFocusReason);
        }
    }
}

void FocusList::keyPressEvent(QKeyEvent *event)
{
    // Arrows that no cell used go on to the screen's directional focus movement.
    event->ignore();
}

bool FocusList::eventFilter(QObject *watched, QEvent *event)
{
    // This runs however a cell gets the focus (mouse, directional movement, setFocus), and keeps
    // m_current and the scroll position in step.
    if (event->type() == QEvent::FocusIn) {
        const int i = indexOf(qobject_cast<QWidget *>(watched));
        if (i >= 0) {
            // The cell already has the focus, so a pending request must not take it back on the
            // next show.
            m_focusWhenShown = false;
            const bool changed = i != m_current;
            m_current = i;
            scrollTo(i, true);
            if (changed) {
                emit currentChanged(i);
                checkNearEnd();
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
