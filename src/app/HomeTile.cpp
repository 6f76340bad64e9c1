/*
 * Paints a home tile whose size follows the scale units, with its glyph above its label, centred
 * as one block. The size is recomputed whenever the units change, and painting fills the rounded
 * outline in the focus colour while the tile is highlighted.
 */
#include "app/HomeTile.h"

#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>
#include <QPainterPath>

HomeTile::HomeTile(QChar glyph, const QString &label, QWidget *parent)
    : FocusButton(parent)
    , m_glyph(glyph)
    , m_label(label)
{
    setText(label);
    connect(&units(), &Units::changed, this, &HomeTile::applyUnits);
    applyUnits();
}

void HomeTile::applyUnits()
{
    const int height = units().sp(120);
    // Width is three quarters of height: if sp(120) is 160 px, the tile is 120 by 160.
    setFixedSize(qRound(height * 0.75), height);
    update();
}

QPainterPath HomeTile::outline() const
{
    QPainterPath path;
    path.addRoundedRect(rect(), units().spf(8), units().spf(8));
    return path;
}

void HomeTile::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline(), highlighted() ? Theme::focusBlue : Theme::tileBackground);

    const QFont iconFont = Theme::iconFont(u.sp(24));
    const QFont labelFont = Theme::textFont(u.sp(12));
    const QFontMetrics im(iconFont);
    const QFontMetrics lm(labelFont);
    const int gap = u.h(5);
    // Glyph height, gap and label line height are summed so both lines centre together vertically.
    const int total = u.sp(24) + gap + lm.height();
    const int top = (height() - total) / 2;
    p.setPen(Qt::white);
    p.setFont(iconFont);
    p.drawText(QRect(0, top, width(), u.sp(24)), Qt::AlignCenter, QString(m_glyph));
    p.setFont(labelFont);
    const QString text = lm.elidedText(m_label, Qt::ElideRight, width() - u.w(4));
    p.drawText(QRect(0, top + u.sp(24) + gap, width(), lm.height()), Qt::AlignCenter, text);
}
