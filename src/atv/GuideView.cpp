/*
 * Shows a scrolling programme grid for many channels and turns the remote's keys into moves of a
 * GuideGrid cursor. Key presses move m_grid and call follow(), which shifts the first visible row
 * (m_top) and the start of the time window (m_viewFrom) so the focused cell stays in view. Key
 * releases select or close. The view reads programmes, archive support and playback only through
 * the Sources callbacks. paintEvent draws only the rows from m_top that fit and, in each, only the
 * programmes overlapping the window.
 */
#include "atv/GuideView.h"

#include "controls/DialogBox.h"
#include "controls/Navigator.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "tool/Units.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Half an hour in seconds: the step of the ruler and of every shift of the time window.
constexpr qint64 halfHour = 1800;

QString clock(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("HH:mm"));
}

// Floors t to a multiple of step, also for negative t, where % rounds toward zero. Examples:
// floorTo(3700, 1800) = 3600; floorTo(-100, 1800) = -100 - 1700 = -1800.
qint64 floorTo(qint64 t, qint64 step)
{
    return t - ((t % step) + step) % step;
}

} // namespace

GuideView::GuideView(QList<Row> rows, int currentRow, qint64 from, qint64 to, qint64 now, Sources sources,
                     QWidget *parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
    , m_sources(std::move(sources))
    , m_grid(int(m_rows.size()), from, to,
             [this](int row) -> const std::vector<GuideProgramme> & { return m_sources.programmes(m_rows.at(row).channel); })
    , m_now(now)
    , m_viewFrom(std::max(from, floorTo(now - halfHour, halfHour)))
{
    setObjectName(QStringLiteral("guideView"));
    setAccessibleName(tr("Guide"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_grid.focus(currentRow, now);
    // The current row opens third from the top when there are rows above it.
    m_top = std::max(0, currentRow - 2);
    // Sizes all come from units(), so a units change only needs a repaint.
    connect(&units(), &Units::changed, this, [this] { update(); });
}

GuideView *GuideView::show(QList<Row> rows, int currentRow, qint64 from, qint64 to, qint64 now, Sources sources)
{
    auto *view = new GuideView(std::move(rows), currentRow, from, to, now, std::move(sources));
    Overlay::Options options;
    options.centred = false;
    // The overlay itself does not dismiss on Escape; the guide's key release closes it.
    options.dismissible = false;   // Escape is Back here, handled by the guide itself
    Navigator::instance().showOverlay(view, options);
    view->setFocus(Qt::OtherFocusReason);
    return view;
}

int GuideView::rowHeight() const
{
    return units().sp(26);
}

int GuideView::nameWidth() const
{
    return units().w(120);
}

QRect GuideView::gridRect() const
{
    const auto &u = units();
    // The grid starts below the info block: the info top margin, sp(70) for title, time and
    // description, and sp(18) for the ruler.
    const int top = u.h(22) + u.sp(70) + u.sp(18);
    return QRect(u.w(8) + nameWidth(), top, width() - u.w(16) - nameWidth(), height() - top - u.h(8));
}

int GuideView::visibleRows() const
{
    // At least one row counts as visible, so paging and follow() still move on a very short view.
    return std::max(1, gridRect().height() / rowHeight());
}

int GuideView::xOf(qint64 t, const QRect &grid) const
{
    // Linear mapping with 64-bit arithmetic. Example: a grid 900 px wide and t 30 minutes after
    // m_viewFrom gives 1800 * 900 / 9000 = 180 px past the left. Times outside the window fall
    // outside the grid; paintEvent clamps them.
    return grid.left() + int((t - m_viewFrom) * grid.width() / viewSpan);
}

QString GuideView::infoTitle() const
{
    const GuideProgramme *p = m_grid.focused();
    return p ? p->title : tr("No information");
}

QString GuideView::infoTime() const
{
    const GuideProgramme *p = m_grid.focused();
    if (!p)
        return m_rows.isEmpty() ? QString() : m_rows.at(m_grid.row()).channel.name;
    return clock(p->start) + QStringLiteral(" – ") + clock(p->stop) + QStringLiteral("  ")
        + m_rows.at(m_grid.row()).channel.name;
}

// Keeps the focused row and programme in view.
void GuideView::follow()
{
    const int shown = visibleRows();
    // The row window moves only as far as needed: up to the focused row, or down until it is the
    // last visible row.
    if (m_grid.row() < m_top)
        m_top = m_grid.row();
    else if (m_grid.row() >= m_top + shown)
        m_top = m_grid.row() - shown + 1;
    const qint64 moment = m_grid.moment();
    // The time window moves when the focused moment falls before it or into its last half hour.
    // Example: window 10:00 to 12:30 and moment 12:05 gives floorTo(11:35) = 11:30. The window
    // never starts before the grid's from().
    if (moment < m_viewFrom)
        m_viewFrom = std::max(m_grid.from(), floorTo(moment, halfHour));
    else if (moment >= m_viewFrom + viewSpan - halfHour)
        m_viewFrom = std::max(m_grid.from(), floorTo(moment - halfHour, halfHour));
    update();
}

void GuideView::keyPressEvent(QKeyEvent *event)
{
    // Held arrows arrive as repeated presses; each moves one step, so none is lost.
    switch (event->key()) {
    case Qt::Key_Up:
        m_grid.up();
        break;
    case Qt::Key_Down:
        m_grid.down();
        break;
    case Qt::Key_PageUp:
        m_grid.moveRows(-visibleRows());
        break;
    case Qt::Key_PageDown:
        m_grid.moveRows(visibleRows());
        break;
    case Qt::Key_Left:
        m_grid.left();
        break;
    case Qt::Key_Right:
        m_grid.right();
        break;
    default:
        // Any other key press is consumed without moving the cursor; select and close happen on
        // release.
        event->accept();
        return;
    }
    event->accept();
    follow();
}

void GuideView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    // Acting on release and skipping auto-repeated releases makes a held key act once.
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        select();
        break;
    case Qt::Key_Escape:
    case Qt::Key_Back:
    case Qt::Key_Info:
    case Qt::Key_Menu:
    case Qt::Key_Guide:
        close();
        break;
    default:
        break;
    }
}

void GuideView::close()
{
    // Closes the nearest Overlay among the ancestors; without one, nothing happens.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<Overlay *>(w)) {
            overlay->close();
            return;
        }
    }
}

void GuideView::select()
{
    if (m_rows.isEmpty())
        return;
    const Row &row = m_rows.at(m_grid.row());
    const GuideProgramme *p = m_grid.focused();
    // The live test uses the clock at selection time, not m_now, so the painted line and the
    // decision can differ while the guide stays open.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The lambdas hold their own copies of the sources, row and programme, so they do not reach
    // back into this view once it has closed.
    const auto live = [sources = m_sources, row] { sources.playLive(row.menuIndex, row.channelIndex); };
    // With no programme, or with the one on now, play live, or offer live versus from the start
    // when the archive has it.
    if (!p || (p->start <= now && now < p->stop)) {
        if (p && m_sources.hasArchive(row.channel, *p)) {
            const GuideProgramme programme = *p;
            const auto fromStart = [sources = m_sources, row, programme] {
                sources.playArchive(row.menuIndex, row.channelIndex, programme);
            };
            close();
            DialogBox::show(150, programme.title, {{tr("Watch live"), Theme::red, live},
                                                   {tr("Watch from the start"), Theme::grey, fromStart}});
            return;
        }
        close();
        live();
        return;
    }
    // A future programme only shows its title, times and description, if any, and the guide stays
    // open.
    if (p->start > now) {
        const QString details = p->title + u'\n' + clock(p->start) + QStringLiteral(" – ") + clock(p->stop)
            + (p->description.isEmpty() ? QString() : u'\n' + p->description);
        DialogBox::show(180, details, {{tr("OK"), Theme::red, {}}});
        return;
    }
    // What remains is a past programme, which plays only from the archive.
    if (!m_sources.hasArchive(row.channel, *p)) {
        Toast::show(tr("This programme cannot be played back"));
        return;
    }
    const GuideProgramme programme = *p;
    // The sources are copied before close() for the same reason as the lambdas above.
    const auto sources = m_sources;
    close();
    sources.playArchive(row.menuIndex, row.channelIndex, programme);
}

void GuideView::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0101820));
    const QRect grid = gridRect();
    const int rowH = rowHeight();

    // The focused programme above the grid.
    const int infoLeft = u.w(8);
    const int infoTop = u.h(22);
    painter.setPen(Qt::white);
    painter.setFont(Theme::textFont(u.sp(16), true));
    const QFontMetrics titleMetrics(painter.font());
    painter.drawText(QRect(infoLeft, infoTop, width() - 2 * infoLeft, u.sp(22)), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(infoTitle(), Qt::ElideRight, width() - 2 * infoLeft));
    painter.setFont(Theme::textFont(u.sp(10)));
    painter.setPen(Theme::lightBlue);
    painter.drawText(QRect(infoLeft, infoTop + u.sp(22), width() - 2 * infoLeft, u.sp(14)),
                     Qt::AlignLeft | Qt::AlignVCenter, infoTime());
    if (const GuideProgramme *p = m_grid.focused(); p && !p->description.isEmpty()) {
        painter.setPen(QColor(0xFFDDDDDD));
        painter.drawText(QRect(infoLeft, infoTop + u.sp(38), width() - 2 * infoLeft, u.sp(32)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, p->description);
    }

    // The time ruler, every half hour.
    painter.setFont(Theme::textFont(u.sp(9)));
    painter.setPen(Theme::grey);
    // The marks start from the half hour at or before m_viewFrom and skip any before it. Example:
    // a window clamped to start at 10:10 gets its first mark at 10:30.
    for (qint64 t = floorTo(m_viewFrom, halfHour); t < m_viewFrom + viewSpan; t += halfHour) {
        if (t < m_viewFrom)
            continue;
        const int x = xOf(t, grid);
        painter.drawText(QRect(x + u.w(2), grid.top() - u.sp(16), u.w(60), u.sp(14)), Qt::AlignLeft | Qt::AlignVCenter,
                         clock(t));
        painter.drawLine(x, grid.top() - u.sp(3), x, grid.top());
    }

    // Rows in view only.
    const int shown = visibleRows();
    // Only rows from m_top that fit are drawn, which keeps the paint cost independent of the
    // channel count.
    const int last = std::min(int(m_rows.size()), m_top + shown);
    const qint64 viewTo = m_viewFrom + viewSpan;
    m_paintedRows = 0;
    for (int r = m_top; r < last; ++r) {
        ++m_paintedRows;
        const Row &row = m_rows.at(r);
        const int y = grid.top() + (r - m_top) * rowH;
        const QRect nameRect(u.w(8), y + 1, nameWidth() - u.w(2), rowH - 2);
        const bool currentRow = r == m_grid.row();
        painter.fillRect(nameRect, currentRow ? Theme::shade300 : QColor(0xFF1C2630));
        painter.setPen(Theme::grey);
        painter.setFont(Theme::textFont(u.sp(10)));
        const QRect numberRect(nameRect.left() + u.w(3), nameRect.top(), u.w(24), nameRect.height());
        painter.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter, row.number);
        painter.setPen(Qt::white);
        const QRect channelRect(numberRect.right() + u.w(2), nameRect.top(), nameRect.right() - numberRect.right() - u.w(4),
                                nameRect.height());
        painter.drawText(channelRect, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(row.channel.name, Qt::ElideRight, channelRect.width()));

        const std::vector<GuideProgramme> &list = m_sources.programmes(row.channel);
        const GuideProgramme *focused = currentRow ? m_grid.focused() : nullptr;
        // The cells in view, found by start: a row of a day's programmes costs a search.
        auto it = std::upper_bound(list.begin(), list.end(), m_viewFrom,
                                   [](qint64 t, const GuideProgramme &p) { return t < p.start; });
        if (it != list.begin() && std::prev(it)->stop > m_viewFrom)
            --it;
        // A row with nothing in the window gets one full-width "No information" cell, red when it
        // is the current row.
        if (it == list.end() || it->start >= viewTo) {
            const QRect cell(grid.left() + 1, y + 1, grid.width() - 2, rowH - 2);
            painter.fillRect(cell, currentRow ? Theme::red : QColor(0xFF26313C));
            painter.setPen(QColor(0xFFDDDDDD));
            painter.drawText(cell.adjusted(u.w(4), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("No information"));
            continue;
        }
        painter.save();
        // The clip keeps titles and cells from spilling into the next row.
        painter.setClipRect(QRect(grid.left(), y, grid.width(), rowH));
        for (; it != list.end() && it->start < viewTo; ++it) {
            const int x0 = std::max(grid.left(), xOf(it->start, grid));
            const int x1 = std::min(grid.right(), xOf(it->stop, grid));
            // Cells clamped to nothing, such as a programme ending exactly at the window start,
            // are skipped.
            if (x1 <= x0)
                continue;
            const QRect cell(x0 + 1, y + 1, x1 - x0 - 2, rowH - 2);
            // The focused cell is found by address, so m_grid.focused() must point into the same
            // vector that programmes() returns here.
            const bool isFocused = &*it == focused;
            const bool past = it->stop <= m_now;
            painter.fillRect(cell, isFocused ? Theme::red : past ? QColor(0xFF1E2833) : QColor(0xFF2C3A48));
            painter.setPen(isFocused ? Qt::white : past ? QColor(0xFFAAAAAA) : QColor(0xFFEEEEEE));
            painter.drawText(cell.adjusted(u.w(4), 0, -u.w(2), 0), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(it->title, Qt::ElideRight, cell.width() - u.w(6)));
        }
        painter.restore();
    }

    // The line at now.
    if (m_now >= m_viewFrom && m_now < viewTo) {
        const int x = xOf(m_now, grid);
        painter.setPen(QPen(Theme::red, std::max(1, u.w(1))));
        // The now line runs from just above the grid to the bottom of the rows drawn, not the
        // whole grid height.
        painter.drawLine(x, grid.top() - u.sp(6), x, grid.top() + (last - m_top) * rowH);
    }
}
