/*
 * Draws a white three-quarter ring whose start angle a looping one-second animation turns from 0
 * to 360 degrees. Each animation step stores the angle and repaints. The animation runs only
 * between showEvent and hideEvent, so a hidden spinner causes no repaints.
 */
#include "controls/Spinner.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
    , m_rotation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_rotation->setStartValue(0);
    m_rotation->setEndValue(360);
    m_rotation->setDuration(1000);
    // A loop count of -1 repeats without end, until hideEvent stops it.
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toInt();
        update();
    });
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the width and at least 2 px, so a 40 px spinner draws with a 4 px
    // pen. The rect is inset by a whole stroke on each side so the pen stays inside the widget.
    const int stroke = qMax(2, width() / 10);
    QPen pen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // QPainter angles are in sixteenths of a degree. Negating the angle makes the 270-degree arc
    // turn clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *)
{
    m_rotation->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_rotation->stop();
}
