/*
 * Draws one glyph of the Theme icon font, optionally with a label under or beside it, in a
 * FocusButton. sizeHint and paintEvent derive the same padding from the glyph size. Setters that
 * change the size call updateGeometry; colour setters only repaint.
 */
#include "controls/IconButton.h"

#include "controls/Theme.h"

#include <QPainter>

#include <algorithm>

IconButton::IconButton(QChar glyph, QWidget *parent)
    : FocusButton(parent)
    , m_glyph(glyph)
{
}

void IconButton::setGlyph(QChar glyph)
{
    m_glyph = glyph;
    // The button text mirrors the glyph.
    setText(QString(glyph));
    update();
}

void IconButton::setGlyphPixelSize(int px)
{
    m_glyphPx = px;
    updateGeometry();
    update();
}

void IconButton::setLabel(const QString &label, int pixelSize)
{
    m_label = label;
    m_labelPx = pixelSize;
    // The label also becomes the accessible name.
    setAccessibleName(label);
    updateGeometry();
    update();
}

void IconButton::setLabelBeside(bool beside)
{
    m_beside = beside;
    updateGeometry();
    update();
}

void IconButton::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void IconButton::setGlyphColour(const QColor &colour)
{
    m_glyphColour = colour;
    update();
}

QSize IconButton::sizeHint() const
{
    // Example: a 16-pixel glyph gives pad 4 and a 24 by 24 hint; a 6-pixel glyph gives pad 2.
    const int pad = qMax(2, m_glyphPx / 4);
    int w = m_glyphPx + 2 * pad;
    int h = m_glyphPx + 2 * pad;
    if (!m_label.isEmpty() && m_beside) {
        const QFontMetrics fm(Theme::textFont(m_labelPx));
        w += fm.horizontalAdvance(m_label) + pad;
        h = qMax(h, fm.height() + 2 * pad);
    } else if (!m_label.isEmpty()) {
        const QFontMetrics fm(Theme::textFont(m_labelPx));
        // A label under the glyph widens the button if needed and adds one text line of height.
        w = qMax(w, fm.horizontalAdvance(m_label) + 2 * pad);
        h += fm.height();
    }
    return {w, h};
}

QPainterPath IconButton::outline() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    return path;
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool filled = m_fill.isValid();
    if (filled) {
        // The fill turns focus blue while highlighted, and the hover wash is painted over it.
        p.fillPath(outline(), highlighted() ? Theme::focusBlue : m_fill);
        if (hovered())
            p.fillPath(outline(), hoverWash());
    }
    // Without a fill the glyph itself turns blue when highlighted; with a fill it keeps its own
    // colour.
    const QColor colour = filled ? m_glyphColour : highlighted() ? Theme::focusBlue : m_glyphColour;
    p.setPen(colour);
    p.setFont(Theme::iconFont(m_glyphPx));
    QRect glyphRect = rect();
    if (!m_label.isEmpty() && m_beside) {
        const int pad = qMax(2, m_glyphPx / 4);
        // A filled button centres glyph and label together.
        const int labelW = QFontMetrics(Theme::textFont(m_labelPx)).horizontalAdvance(m_label);
        // Example: width 200, glyph 24, pad 6, label 100 gives left (200-24-6-100)/2 = 35.
        const int left = filled ? std::max(pad, (width() - m_glyphPx - pad - labelW) / 2) : pad;
        glyphRect = QRect(left, 0, m_glyphPx, height());
        p.drawText(glyphRect, Qt::AlignCenter, QString(m_glyph));
        p.setPen(filled ? QColor(Qt::white) : colour);
        p.setFont(Theme::textFont(m_labelPx));
        p.drawText(rect().adjusted(glyphRect.right() + pad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        return;
    }
    if (!m_label.isEmpty()) {
        const QFontMetrics fm(Theme::textFont(m_labelPx));
        // The glyph area ends one text line above the bottom, leaving that line for the label.
        glyphRect.setBottom(rect().bottom() - fm.height());
        p.drawText(glyphRect, Qt::AlignHCenter | Qt::AlignBottom, QString(m_glyph));
        p.setFont(Theme::textFont(m_labelPx));
        p.drawText(QRect(0, glyphRect.bottom(), width(), fm.height()), Qt::AlignCenter, m_label);
        return;
    }
    p.drawText(glyphRect, Qt::AlignCenter, QString(m_glyph));
}
