/*
 * Draws one folder-browser row by hand. The constructor flattens the name to one line and keeps it
 * as the button text, and joins name and detail into the accessible name so both are heard.
 * paintEvent puts the symbol at the left, the detail right-aligned, and the name elided into the
 * space between them.
 */
#include "files/FileRow.h"

#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>

namespace {
// A name may hold line breaks and other control characters; a row draws one line.
QString oneLine(QString name)
{
    // Each control, line-separator or paragraph-separator character becomes one space, so "a\nb"
    // draws as "a b" and the length is unchanged.
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    return name;
}
} // namespace

FileRow::FileRow(bool folder, const QString &name, const QString &detail, QWidget *parent)
    : FocusButton(parent)
    , m_folder(folder)
    , m_detail(detail)
{
    setText(oneLine(name));
    setObjectName(QStringLiteral("fileRow"));
    setAccessibleName(detail.isEmpty() ? text() : text() + QStringLiteral(", ") + detail);
}

int FileRow::rowHeight()
{
    return units().sp(30);
}

void FileRow::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    if (highlighted())
        p.fillRect(rect(), Theme::focusBlue);
    p.setPen(Qt::white);
    const int pad = u.w(10);
    const QFont icon = Theme::iconFont(u.sp(16));
    p.setFont(icon);
    const QRect iconRect(pad, 0, u.sp(20), height());
    p.drawText(iconRect, Qt::AlignCenter, QString(m_folder ? Icons::folder : Icons::document));
    p.setFont(Theme::textFont(u.sp(10)));
    // The detail's width plus one pad, or 0 with no detail, is kept free at the right, so the name
    // is elided before it would run under the detail.
    const int detailW = m_detail.isEmpty() ? 0 : p.fontMetrics().horizontalAdvance(m_detail) + pad;
    p.drawText(rect().adjusted(0, 0, -pad, 0), Qt::AlignRight | Qt::AlignVCenter, m_detail);
    p.setFont(Theme::textFont(u.sp(12)));
    const QRect title(iconRect.right() + u.w(6), 0, width() - iconRect.right() - u.w(6) - detailW - pad, height());
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
}
