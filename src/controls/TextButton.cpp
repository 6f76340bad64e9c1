/*
 * Paints a rounded, filled button with centred white text and an optional icon-font glyph in the
 * corner. The fill colour decides how focus shows. Each setter repaints, and setTextPixelSize also
 * calls updateGeometry because sizeHint is derived from the text size.
 */
#include "controls/TextButton.h"

#include "controls/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

void TextButton::setCornerGlyph(QChar glyph)
{
    m_corner = glyph;
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(Theme::textFont(m_textPx));
    // The width is the text plus one text size of padding on each side; the height is the line
    // height plus half a text size. At 24 px, text 100 px wide gives a width of 148.
    return {fm.horizontalAdvance(text()) + m_textPx * 2, fm.height() + m_textPx / 2};
}

QPainterPath TextButton::outline() const
{
    QPainterPath path;
    // The 1 px inset keeps the antialiased edge from being cut off by the widget's bounds.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    return path;
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    // Grey and tile-coloured buttons turn blue; a coloured one (a dialog's red Yes) darkens and
    // shows a white ring inside its edge, so the focus shows on a white dialog too.
    const bool plain = m_fill == Theme::grey || m_fill == Theme::tileBackground;
    p.fillPath(path, !highlighted() ? m_fill : plain ? Theme::focusBlue : m_fill.darker(150));
    if (highlighted() && !plain) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 3, 3);
        p.setPen(QPen(Qt::white, 2));
        p.drawPath(ring);
    }
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(m_textPx));
    p.drawText(rect(), Qt::AlignCenter, text());
    if (!m_corner.isNull()) {
        // The glyph is two fifths of the height, at least 8 px, placed 2 px from the right edge
        // and 1 px from the top. A 40 px high button gets a 16 px glyph.
        const int px = std::max(8, height() * 2 / 5);
        p.setFont(Theme::iconFont(px));
        p.drawText(QRect(width() - px - 2, 1, px, px), Qt::AlignCenter, QString(m_corner));
    }
}
