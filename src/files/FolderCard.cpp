/*
 * Paints a source tile inside its own rounded outline. A symbol sits centred above an elided
 * one-line title, with the pair centred vertically, on the tile colour or on focus blue while
 * highlighted.
 */
#include "files/FolderCard.h"

#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>
#include <QPainterPath>

FolderCard::FolderCard(QChar icon, const QString &title, QWidget *parent)
    : FocusButton(parent)
    , m_icon(icon)
{
    setText(title);
    setObjectName(QStringLiteral("folderCard"));
}

QSize FolderCard::cardSize()
{
    const int h = units().sp(72);
    // Integer maths: a height of 72 gives a width of 72 * 3 / 2 = 108.
    return {h * 3 / 2, h};
}

QPainterPath FolderCard::outline() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), units().sp(6), units().sp(6));
    return path;
}

void FolderCard::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline(), highlighted() ? Theme::focusBlue : Theme::tileBackground);
    p.setPen(Qt::white);
    const QFont iconFont = Theme::iconFont(u.sp(24));
    const QFont titleFont = Theme::textFont(u.sp(12));
    const int iconH = QFontMetrics(iconFont).height();
    const int titleH = QFontMetrics(titleFont).height();
    // The symbol and the title form one block centred in the height. With height 72, symbol 30 and
    // title 16, top is (72 - 46) / 2 = 13.
    const int top = (height() - iconH - titleH) / 2;
    p.setFont(iconFont);
    p.drawText(QRect(0, top, width(), iconH), Qt::AlignCenter, QString(m_icon));
    p.setFont(titleFont);
    // The title keeps a 4-unit inset on each side, and is elided to the width that is left.
    const QRect titleRect(u.w(4), top + iconH, width() - 2 * u.w(4), titleH);
    p.drawText(titleRect, Qt::AlignCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, titleRect.width()));
}
