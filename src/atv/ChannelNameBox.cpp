#include "atv/ChannelNameBox.h"

#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>
#include <QPainterPath>

ChannelNameBox::ChannelNameBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("channelNameBox"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChannelNameBox::setName(const QString &name)
{
    m_name = name;
    update();
}

void ChannelNameBox::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), u.spf(15), u.spf(15));
    QColor fill(0xFF353535);
    fill.setAlphaF(0.8);
    p.fillPath(path, fill);
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(u.sp(14)));
    const QRect r = rect().adjusted(u.w(8), 0, -u.w(8), 0);
    p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(m_name, Qt::ElideRight, r.width()));
}
