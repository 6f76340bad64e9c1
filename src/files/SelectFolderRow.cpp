/*
 * Paints and tracks a folder row whose right end is a button. m_onButton says whether keyboard
 * focus sits on the button rather than on the name, and it decides both the highlight and the
 * accessible name. A press records whether it landed inside buttonRect, and losing focus moves the
 * row back to the name part.
 */
#include "files/SelectFolderRow.h"

#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SelectFolderRow::SelectFolderRow(const QString &name, const QString &buttonText, QWidget *parent)
    : FocusButton(parent)
    , m_buttonText(buttonText)
{
    setText(name);
    setObjectName(QStringLiteral("selectFolderRow"));
    updateAccessibleName();
}

void SelectFolderRow::setButtonFocused(bool on)
{
    m_onButton = on;
    updateAccessibleName();
    update();
}

void SelectFolderRow::updateAccessibleName()
{
    // On the button, the row is announced as button and name, for example "Select Folder, Music";
    // otherwise as the name alone.
    setAccessibleName(m_onButton ? m_buttonText + QStringLiteral(", ") + text() : text());
}

QRect SelectFolderRow::buttonRect() const
{
    const auto &u = units();
    // The button is as wide as its text at 10 sp plus 16 units. It is inset 6 units from the right
    // edge and 3 from the top and bottom.
    const int w = QFontMetrics(Theme::textFont(u.sp(10))).horizontalAdvance(m_buttonText) + u.w(16);
    return QRect(width() - w - u.w(6), u.h(3), w, height() - 2 * u.h(3));
}

void SelectFolderRow::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The row is filled only when the name part is highlighted; the button turns blue only while
    // the widget has focus and m_onButton is set.
    if (highlighted() && !m_onButton)
        p.fillRect(rect(), Theme::focusBlue);
    p.setPen(Qt::white);
    p.setFont(Theme::iconFont(u.sp(16)));
    const QRect icon(u.w(10), 0, u.sp(20), height());
    p.drawText(icon, Qt::AlignCenter, QString(Icons::folder));
    const QRect button = buttonRect();
    p.setFont(Theme::textFont(u.sp(12)));
    // The name runs from the icon to 12 units before the button and is elided on the right when it
    // does not fit.
    const QRect title(icon.right() + u.w(6), 0, button.left() - icon.right() - u.w(12), height());
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
    QPainterPath path;
    path.addRoundedRect(QRectF(button), 4, 4);
    p.fillPath(path, hasFocus() && m_onButton ? Theme::focusBlue : Theme::grey);
    p.setFont(Theme::textFont(u.sp(10)));
    p.drawText(button, Qt::AlignCenter, m_buttonText);
}

void SelectFolderRow::mousePressEvent(QMouseEvent *event)
{
    // This is set before the base class sees the press, so clickedButton already holds this press
    // when the base reacts to it.
    m_clickedButton = buttonRect().contains(event->position().toPoint());
    FocusButton::mousePressEvent(event);
}

void SelectFolderRow::focusOutEvent(QFocusEvent *event)
{
    // Losing focus returns the row to its name part, so the next focus starts there.
    setButtonFocused(false);
    FocusButton::focusOutEvent(event);
}
