/*
 * Handles activation from the keyboard and from the mouse. A press of Select, Enter, Return or
 * Space only arms m_keyDown, and the matching non-repeated release calls click(). A mouse press
 * starts a single-shot timer; if the button is still down at the timeout and longPressed has a
 * receiver, the long press is emitted and the release then emits no click. The hover wash is
 * painted in event() after the subclass's paint, and the enter, leave and focus handlers repaint
 * because hovered and highlighted depend on them.
 */
#include "controls/FocusButton.h"

#include "controls/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

FocusButton::FocusButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_longTimer(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    m_longTimer->setSingleShot(true);
    m_longTimer->setInterval(longPressMs);
    connect(m_longTimer, &QTimer::timeout, this, [this] {
        // With no receiver for longPressed, the hold is ignored and the release gives an ordinary
        // click.
        if (!isDown() || !receivers(SIGNAL(longPressed())))
            return;
        m_longFired = true;
        // The button is raised before the signal is emitted, so highlighted() is already false in
        // any handler.
        setDown(false);
        emit longPressed();
    });
}

bool FocusButton::isActivateKey(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return;
}

QPainterPath FocusButton::outline() const
{
    QPainterPath path;
    path.addRect(QRectF(rect()));
    return path;
}

bool FocusButton::event(QEvent *event)
{
    // The base class dispatches the paint to paintEvent first, so the wash drawn next lies on top
    // of it.
    const bool done = QAbstractButton::event(event);
    // Drawn over whatever the subclass painted, in the same paint.
    if (event->type() == QEvent::Paint && hovered()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline(), hoverWash());
    }
    return done;
}

void FocusButton::keyPressEvent(QKeyEvent *event)
{
    if (isActivateKey(event->key()) || event->key() == Qt::Key_Space) {
        // Auto-repeat presses do not re-arm, and a release with no earlier press seen here, e.g. a
        // key already held when the focus arrived, does not click.
        if (!event->isAutoRepeat())
            m_keyDown = true;
        event->accept();
        return;
    }
    // Other keys, arrows included, are ignored so that they go on to the parent and the
    // directional focus movement.
    event->ignore();
}

void FocusButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isActivateKey(event->key()) || event->key() == Qt::Key_Space) {
        event->accept();
        if (event->isAutoRepeat() || !m_keyDown)
            return;
        m_keyDown = false;
        click();
        return;
    }
    event->ignore();
}

void FocusButton::mousePressEvent(QMouseEvent *event)
{
    m_longFired = false;
    QAbstractButton::mousePressEvent(event);
    if (isDown())
        m_longTimer->start();
}

void FocusButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_longTimer->stop();
    if (m_longFired) {
        m_longFired = false;
        // The long press is already handled, so the release is accepted without passing it to the
        // base class, which would emit clicked.
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void FocusButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void FocusButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void FocusButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void FocusButton::focusOutEvent(QFocusEvent *event)
{
    // Disarming here keeps a key released after the focus has moved away from clicking this
    // button.
    m_keyDown = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void FocusButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (highlighted())
        p.fillRect(rect(), Theme::focusBlue);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}
