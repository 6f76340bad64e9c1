/*
 * Paints a tab as bold text, white while focused or current and translucent otherwise, with a blue
 * bar under the current tab's text. setUpRow gives a FocusList a factory that builds these tabs,
 * plus fixed sizes. moveCurrent then updates only the two cells involved when the current tab
 * changes.
 */
#include "controls/TabButton.h"

#include "controls/FocusList.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>

TabButton::TabButton(const QString &name, bool current, QWidget *parent)
    : FocusButton(parent)
    , m_current(current)
{
    setText(name);
    setObjectName(QStringLiteral("tabButton"));
    setAccessibleName(name);
}

void TabButton::setCurrent(bool current)
{
    m_current = current;
    update();
}

void TabButton::setUpRow(FocusList *row, std::function<QString(int)> name, std::function<bool(int)> isCurrent)
{
    // The callbacks are moved into the factory, which the row calls once per index. A tab reads
    // its current state only when its cell is made, so later changes need moveCurrent or
    // setCurrent.
    row->setCellFactory([name = std::move(name), isCurrent = std::move(isCurrent)](int i) {
        return new TabButton(name(i), isCurrent(i));
    });
    row->setCellSize([] { return QSize(units().w(72), units().h(24)); });
    row->setSpacing([] { return units().w(4); });
    row->setContentMargins([] { return QMargins(units().w(8), 0, units().w(8), 0); });
    row->setScrollAlignment(0.5);
}

void TabButton::moveCurrent(FocusList *row, int from, int to)
{
    // Visiting only from and to clears the old mark and sets the new one. If from equals to, that
    // tab ends up current. The cast skips a null cell or one that is not a TabButton.
    for (int i : {from, to}) {
        if (auto *cell = qobject_cast<TabButton *>(row->cellAt(i)))
            cell->setCurrent(i == to);
    }
}

void TabButton::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The focus wash takes precedence over the hover wash.
    if (highlighted())
        p.fillPath(outline(), QColor(255, 255, 255, 40));
    else if (hovered())
        p.fillPath(outline(), hoverWash());
    const QFont font = Theme::textFont(u.sp(11), true);
    p.setFont(font);
    p.setPen(highlighted() || m_current ? Qt::white : QColor(255, 255, 255, 160));
    // The text area gives up 4 w on each side and 3 h at the bottom, which leaves room for the
    // underline.
    const QRect textRect = rect().adjusted(u.w(4), 0, -u.w(4), -u.h(3));
    const QString shown = p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignCenter, shown);
    if (m_current) {
        // The underline is as wide as the elided text actually drawn and centred like it. It is at
        // least 2 px thick and sits 1 h above the bottom edge.
        const int textW = p.fontMetrics().horizontalAdvance(shown);
        const int lineH = std::max(2, u.h(2));
        p.fillRect(QRect((width() - textW) / 2, height() - lineH - u.h(1), textW, lineH), Theme::focusBlue);
    }
}

QPainterPath TabButton::outline() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), units().sp(4), units().sp(4));
    return path;
}
