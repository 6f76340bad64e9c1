#include "controls/NameRow.h"

#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>

NameRow::NameRow(const QString &name, QWidget *parent)
    : FocusButton(parent)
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
    const QRect r = rect().adjusted(u.w(8), 0, -u.w(8), 0);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}
