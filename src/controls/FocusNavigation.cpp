/*
 * Moves the keyboard focus by geometry. focusables collects the candidate widgets in a scope. move
 * turns each candidate into a global rectangle, leaving out the focused widget and its children.
 * pick scores those rectangles against the focused one and returns the winner, or -1 when none
 * lies in the arrow's direction.
 */
#include "controls/FocusNavigation.h"

#include <QApplication>
#include <QWidget>

#include <limits>

namespace FocusNavigation {

int pick(const QRect &from, const QList<QRect> &candidates, Direction d)
{
    int best = -1;
    qint64 bestScore = std::numeric_limits<qint64>::max();
    const QPoint c = from.center();
    for (int i = 0; i < candidates.size(); ++i) {
        const QRect &r = candidates.at(i);
        const QPoint rc = r.center();
        qint64 along = 0;
        qint64 side = 0;
        switch (d) {
        case Direction::Down:
            // A candidate counts only if its centre lies beyond and its near edge passes the
            // midline of from. Example: from with top 100 and height 40 needs a candidate top of
            // 120 or more.
            if (rc.y() <= c.y() || r.top() < from.top() + from.height() / 2)
                continue;
            along = qMax(0, r.top() - from.bottom());
            side = qMax(0, qMax(r.left() - from.right(), from.left() - r.right()));
            break;
        case Direction::Up:
            if (rc.y() >= c.y() || r.bottom() > from.bottom() - from.height() / 2)
                continue;
            along = qMax(0, from.top() - r.bottom());
            side = qMax(0, qMax(r.left() - from.right(), from.left() - r.right()));
            break;
        case Direction::Right:
            if (rc.x() <= c.x() || r.left() < from.left() + from.width() / 2)
                continue;
            along = qMax(0, r.left() - from.right());
            side = qMax(0, qMax(r.top() - from.bottom(), from.top() - r.bottom()));
            break;
        case Direction::Left:
            if (rc.x() >= c.x() || r.right() > from.right() - from.width() / 2)
                continue;
            along = qMax(0, from.left() - r.right());
            side = qMax(0, qMax(r.top() - from.bottom(), from.top() - r.bottom()));
            break;
        }
        // Sideways moves stay within the row; vertical moves prefer the column ("beam") and
        // fall back to anything below or above.
        const bool horizontal = d == Direction::Left || d == Direction::Right;
        if (horizontal && side > 0)
            continue;
        const bool inBeam = side == 0;
        // Centre distance breaks ties between equally near rectangles.
        const qint64 centreOffset = horizontal ? qAbs(rc.y() - c.y()) : qAbs(rc.x() - c.x());
        // Being out of the beam adds 2^40, which outweighs any distance; along+2*side is scaled by
        // 4096 so it outweighs the centre offset. Example: along 20, side 0, offset 30 scores
        // 81950.
        const qint64 score = (inBeam ? 0 : (qint64(1) << 40)) + (along + 2 * side) * 4096 + centreOffset;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

QList<QWidget *> focusables(QWidget *scope)
{
    QList<QWidget *> list;
    if (!scope)
        return list;
    const auto children = scope->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // A widget with a focus proxy is skipped, so the proxy is the candidate instead.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(scope) && w->isVisible()
            && w->focusProxy() == nullptr)
            list << w;
    }
    return list;
}

bool move(QWidget *scope, Direction d)
{
    const auto candidates = focusables(scope);
    if (candidates.isEmpty())
        return false;
    QWidget *current = QApplication::focusWidget();
    // With no focus inside the scope, the first candidate takes it.
    if (!current || !scope->isAncestorOf(current)) {
        candidates.first()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Global coordinates let widgets under different parents be compared.
    const QRect from(current->mapToGlobal(QPoint(0, 0)), current->size());
    QList<QRect> rects;
    QList<QWidget *> widgets;
    for (QWidget *w : candidates) {
        if (w == current || current->isAncestorOf(w))
            continue;
        rects << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        widgets << w;
    }
    const int i = pick(from, rects, d);
    if (i < 0)
        return false;
    // Left and Up report a backtab reason, Right and Down a tab reason.
    const auto reason = (d == Direction::Left || d == Direction::Up) ? Qt::BacktabFocusReason : Qt::TabFocusReason;
    widgets.at(i)->setFocus(reason);
    return true;
}

} // namespace FocusNavigation
