/*
 * Implements a focusable position bar whose value is clamped to 0..1. Mouse press, move and
 * release map the pointer's x to a value through valueAt() and emit dragStarted, dragMoved and
 * dragEnded. m_dragging ties these three together, so a move with no left press before it does
 * nothing. Left and Right only emit stepRequested and leave the value to whoever handles the step.
 * Focus, hover and dragging share one lit state, which thickens the track and enlarges and colours
 * the knob.
 */
#include "player/ProgressSlider.h"

#include "controls/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ProgressSlider::ProgressSlider(QWidget *parent)
    : QWidget(parent)
    , m_played(Theme::focusBlue)
    , m_rest(255, 255, 255, 120)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(tr("Progress"));
    // Sets the description for the initial value of 0, so assistive tools have a value before the
    // first setValue().
    updateAccessibleValue();
}

void ProgressSlider::setValue(double value)
{
    const double v = std::clamp(value, 0.0, 1.0);
    // Adding 1 to both sides lets qFuzzyCompare work near zero, where it would otherwise call only
    // exact zeros equal. An unchanged value skips the accessible text and the repaint.
    if (qFuzzyCompare(v + 1, m_value + 1))
        return;
    m_value = v;
    updateAccessibleValue();
    update();
}

void ProgressSlider::setColours(const QColor &played, const QColor &rest)
{
    m_played = played;
    m_rest = rest;
    update();
}

void ProgressSlider::updateAccessibleValue()
{
    // The value is rounded to a whole percent, so 0.456 reads as "46%".
    setAccessibleDescription(QStringLiteral("%1%").arg(qRound(m_value * 100)));
}

double ProgressSlider::valueAt(int x) const
{
    // The knob's radius is half the height, so the usable span starts r pixels in and stops r
    // pixels before the right edge, as in paintEvent. Example: width 200 and height 20 give r = 10
    // and span 180, and x = 100 maps to 90/180 = 0.5.
    const int r = height() / 2;
    const int span = width() - 2 * r;
    // A widget no wider than its height has no span; returning 0 avoids dividing by zero or by a
    // negative number.
    if (span <= 0)
        return 0;
    return std::clamp(double(x - r) / span, 0.0, 1.0);
}

void ProgressSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = hasFocus() || m_hovered || m_dragging;
    const int r = height() / 2;
    // The track is a quarter of the height thick when lit and a sixth otherwise, never under 2 px;
    // at height 20 that is 5 or 3.
    const int track = std::max(2, height() / (lit ? 4 : 6));
    const int x0 = r;
    const int x1 = width() - r;
    const int x = x0 + qRound((x1 - x0) * m_value);
    const int y = height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(m_rest);
    // The whole track is drawn in m_rest first, then the played part from x0 to the knob is drawn
    // over it in m_played.
    p.drawRoundedRect(QRectF(x0, y - track / 2.0, x1 - x0, track), track / 2.0, track / 2.0);
    p.setBrush(m_played);
    p.drawRoundedRect(QRectF(x0, y - track / 2.0, x - x0, track), track / 2.0, track / 2.0);
    // With r = 10 the knob radius is 10 when lit and 20/3 = 6 otherwise.
    const int knob = lit ? r : r * 2 / 3;
    p.setBrush(lit ? Theme::focusBlue : QColor(Qt::white));
    p.drawEllipse(QPoint(x, y), knob, knob);
}

void ProgressSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Taking focus on press lights the bar and sends later arrow keys here.
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    // dragStarted is emitted before the value changes, so listeners see the start before the first
    // dragMoved.
    emit dragStarted();
    setValue(valueAt(event->position().toPoint().x()));
    emit dragMoved(m_value);
}

void ProgressSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Moves arriving without a left press that began a drag are dropped.
    if (!m_dragging)
        return;
    setValue(valueAt(event->position().toPoint().x()));
    emit dragMoved(m_value);
}

void ProgressSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release ends a drag; other buttons' releases leave it running.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    // m_dragging is cleared first, so the repaint draws the unlit bar unless the bar is hovered or
    // focused.
    m_dragging = false;
    setValue(valueAt(event->position().toPoint().x()));
    update();
    emit dragEnded(m_value);
}

void ProgressSlider::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->accept();
        // The key does not change the value here. autoRepeat lets the receiver tell the repeats of
        // a held key from its first press.
        emit stepRequested(event->key() == Qt::Key_Left ? -1 : 1, event->isAutoRepeat());
        return;
    }
    event->ignore();
}

void ProgressSlider::keyReleaseEvent(QKeyEvent *event)
{
    // Arrow releases are accepted to match their presses, so the parent never receives them.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->accept();
        return;
    }
    event->ignore();
}

void ProgressSlider::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ProgressSlider::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ProgressSlider::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void ProgressSlider::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
