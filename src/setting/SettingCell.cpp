/*
 * Draws one settings row as a focusable button. setValue stores the grey value and repaints,
 * paintEvent draws title, value, arrow and separator within the height rowHeight reports, and
 * outline covers only the 30 sp row, so focus stops above the gap and line.
 */
#include "setting/SettingCell.h"

#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>

SettingCell::SettingCell(const QString &title, QWidget *parent)
    : FocusButton(parent)
    , m_title(title)
{
    setText(title);
    setObjectName(QStringLiteral("settingCell"));
}

void SettingCell::setValue(const QString &value)
{
    m_value = value;
    update();
}

// In sp units the total is 30 + 5 + 5, plus one pixel of line; the settings list gives every cell
// this height.
int SettingCell::rowHeight()
{
    const auto &u = units();
    // The row, a gap, the line, and the gap before the next row.
    return u.sp(30) + u.sp(5) + 1 + u.sp(5);
}

QPainterPath SettingCell::outline() const
{
    // The row itself, not the gap and line below it.
    QPainterPath path;
    path.addRect(QRectF(0, 0, width(), units().sp(30)));
    return path;
}

void SettingCell::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect row(0, 0, width(), u.sp(30));
    if (highlighted())
        p.fillRect(row, QColor(33, 150, 243, 110));
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(u.sp(12)));
    // Title and value share one rect kept 30 sp clear of the right edge for the arrow; one aligns
    // left, the other right.
    p.drawText(row.adjusted(u.sp(10), 0, -u.sp(30), 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (!m_value.isEmpty()) {
        p.setPen(Theme::lineGrey);
        p.drawText(row.adjusted(u.sp(10), 0, -u.sp(30), 0), Qt::AlignRight | Qt::AlignVCenter, m_value);
        p.setPen(Qt::white);
    }
    p.setFont(Theme::iconFont(u.sp(12)));
    p.drawText(row.adjusted(0, 0, -u.sp(10), 0), Qt::AlignRight | Qt::AlignVCenter, QString(Icons::arrowForward));
    // The line starts 5 sp below the row and is inset 10 sp on each side, matching rowHeight.
    const int lineY = u.sp(30) + u.sp(5);
    p.fillRect(QRect(u.sp(10), lineY, width() - 2 * u.sp(10), 1), Theme::lineGrey);
}
