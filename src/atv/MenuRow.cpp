#include "atv/MenuRow.h"

#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>

MenuRow::MenuRow(const QString &name, bool withPlaySlot, QWidget *parent)
    : FocusButton(parent)
    , m_withPlaySlot(withPlaySlot)
{
    setText(name);
    updateAccessibleName();
}

void MenuRow::setGuide(const QString &now, const QString &next)
{
    m_now = now;
    m_next = next;
    updateAccessibleName();
    update();
}

void MenuRow::updateAccessibleName()
{
    QString name = text();
    for (const QString &line : {m_now, m_next}) {
        if (!line.isEmpty())
            name += QStringLiteral(", ") + line;
    }
    if (m_playing)
        name += QStringLiteral(", ") + tr("playing");
    if (m_look != Look::Plain)
        name += QStringLiteral(", ") + tr("selected");
    setAccessibleName(name);
}

void MenuRow::setLook(Look look)
{
    if (m_look == look)
        return;
    m_look = look;
    updateAccessibleName();
    update();
}

void MenuRow::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    updateAccessibleName();
    update();
}

void MenuRow::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    if (m_look == Look::Selected)
        p.fillRect(rect(), Theme::red);
    int x = u.w(4);
    if (m_withPlaySlot) {
        if (m_playing) {
            p.setPen(Qt::white);
            p.setFont(Theme::iconFont(u.sp(16)));
            p.drawText(QRect(0, 0, u.w(14), height()), Qt::AlignCenter, QString(Icons::playArrow));
        }
        x = u.w(14) + u.w(3);
    }
    p.setPen(m_look == Look::SelectedElsewhere ? Theme::lightBlue : QColor(Qt::white));
    p.setFont(Theme::textFont(u.sp(12)));
    const int textWidth = width() - x - u.w(2);
    if (m_now.isEmpty() && m_next.isEmpty()) {
        p.drawText(QRect(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    // The name over the two guide lines, each elided to the row.
    const int line = u.sp(15);
    const int top = (height() - u.sp(20) - 2 * line) / 2;
    p.drawText(QRect(x, top, textWidth, u.sp(20)), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, textWidth));
    p.setFont(Theme::textFont(u.sp(10)));
    p.setPen(m_look == Look::Selected ? QColor(Qt::white) : QColor(0xFFBDBDBD));
    int y = top + u.sp(20);
    for (const QString &guideLine : {m_now, m_next}) {
        p.drawText(QRect(x, y, textWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(guideLine, Qt::ElideRight, textWidth));
        y += line;
    }
}
