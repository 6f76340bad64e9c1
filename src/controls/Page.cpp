/*
 * Paints a background colour over the whole page, which a subclass may change, and calls _initAll
 * on the first show only; later shows only run the base handler.
 */
#include "controls/Page.h"

#include <QPainter>

Page::Page(QWidget *parent)
    : QWidget(parent)
    , m_background(0xFF133656)
{
    setFocusPolicy(Qt::NoFocus);
}

void Page::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_initialised)
        return;
    m_initialised = true;
    _initAll();
}

void Page::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

void Page::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}
