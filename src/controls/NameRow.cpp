/*
 * Paints a focusable row: blue fill when highlighted, else the tile colour; the detail
 * right-aligned; the name left-aligned and elided into the width left over; and the hover wash
 * last, over everything.
 */
#include "controls/NameRow.h"

#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>

NameRow::NameRow(const QString &name, const QString &detail, QWidget *parent)
    : FocusButton(parent)
    , m_detail(detail)
{
    setText(name);
    setObjectName(QStringLiteral("sourceRow"));
}

void NameRow::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.fillRect(rect(), highlighted() ? Theme::focusBlue : Theme::tileBackground);
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(u.sp(12)));
    QRect r = rect().adjusted(u.w(8), 0, -u.w(8), 0);
    if (!m_detail.isEmpty()) {
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, m_detail);
        // The name's area shrinks by the detail's width plus an 8-unit gap, so the two never
        // overlap.
        r.setRight(r.right() - p.fontMetrics().horizontalAdvance(m_detail) - u.w(8));
    }
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    if (hovered())
        p.fillRect(rect(), hoverWash());
}
