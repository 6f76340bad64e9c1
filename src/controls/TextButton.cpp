#include "controls/TextButton.h"

#include "tool/Theme.h"

#include <QPainter>
#include <QPainterPath>

TextButton::TextButton(const QString &text, QWidget *parent)
    : FocusButton(parent)
    , m_fill(Theme::grey)
{
    setText(text);
}

void TextButton::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void TextButton::setTextPixelSize(int px)
{
    m_textPx = px;
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(Theme::textFont(m_textPx));
    return {fm.horizontalAdvance(text()) + m_textPx * 2, fm.height() + m_textPx / 2};
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 4, 4);
    p.fillPath(path, highlighted() ? Theme::focusBlue : m_fill);
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(m_textPx));
    p.drawText(rect(), Qt::AlignCenter, text());
}
