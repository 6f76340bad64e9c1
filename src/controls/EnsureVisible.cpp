/*
 * Watches one widget for FocusIn through an event filter. On each FocusIn, reveal walks up its
 * parents and scrolls every QScrollArea that has a content widget, so the widget lands at
 * m_alignment of that viewport on both axes. targetValue does the arithmetic for one axis, and
 * animateTo starts an eased property animation of the scroll bar's value.
 */
#include "controls/EnsureVisible.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

// The filter object is parented to the child, so it is destroyed together with it.
EnsureVisible::EnsureVisible(QWidget *child, qreal alignment)
    : QObject(child)
    , m_child(child)
    , m_alignment(alignment)
{
    child->installEventFilter(this);
}

// Example: childStart 400, childExtent 100, viewportExtent 300 and alignment 0.5 give a centre of
// 450 and a value of 450 − 150 = 300, then clamped to [0, maximum].
int EnsureVisible::targetValue(int childStart, int childExtent, int viewportExtent, qreal alignment, int maximum)
{
    const qreal centre = childStart + childExtent * alignment;
    const int value = qRound(centre - viewportExtent * alignment);
    return qBound(0, value, qMax(0, maximum));
}

bool EnsureVisible::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::FocusIn)
        reveal();
    // Returning false lets the child still receive its own focus event.
    return false;
}

namespace {
void animateTo(QScrollBar *bar, int value)
{
    // No animation starts for a bar that cannot scroll or that is already at the target value.
    if (bar->maximum() <= 0 || bar->value() == value)
        return;
    auto *anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(EnsureVisible::durationMs);
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    anim->setEndValue(value);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

void EnsureVisible::reveal()
{
    for (QWidget *p = m_child->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(p);
        if (!area || !area->widget())
            continue;
        // The rectangle is mapped into the area's content widget, whose coordinates are the ones
        // the scroll values move through.
        const QRect r(m_child->mapTo(area->widget(), QPoint(0, 0)), m_child->size());
        const QSize view = area->viewport()->size();
        QScrollBar *v = area->verticalScrollBar();
        QScrollBar *h = area->horizontalScrollBar();
        animateTo(v, targetValue(r.top(), r.height(), view.height(), m_alignment, v->maximum()));
        animateTo(h, targetValue(r.left(), r.width(), view.width(), m_alignment, h->maximum()));
    }
}
