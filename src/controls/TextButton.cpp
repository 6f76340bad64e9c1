#include "controls/TextButton.h"

#include "controls/Theme.h"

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
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    // Grey buttons turn blue; a coloured one (a dialog's red Yes) keeps its colour and shows
    // the highlight as a white ring.
    const bool plain = m_fill == Theme::grey;
    p.fillPath(path, highlighted() && plain ? Theme::focusBlue : m_fill);
    if (highlighted() && !plain) {
        p.setPen(QPen(Qt::white, 2));
        p.drawPath(path);
    }
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(m_textPx));
    p.drawText(rect(), Qt::AlignCenter, text());
}
