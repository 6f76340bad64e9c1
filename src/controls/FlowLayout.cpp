/*
 * A QLayout that keeps its own list of items and positions them in wrapping rows. One routine,
 * place, serves both for measuring (heightForWidth) and for setting item geometries (setGeometry).
 * The spacing is read from two callbacks on every pass; both return 0 until setSpacingRule
 * replaces them.
 */
#include "controls/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent)
    : QLayout(parent)
    , m_hSpace([] { return 0; })
    , m_vSpace([] { return 0; })
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, so the destructor deletes each one it takes out.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setSpacingRule(std::function<int()> horizontal, std::function<int()> vertical)
{
    m_hSpace = std::move(horizontal);
    m_vSpace = std::move(vertical);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value returns null past the end, which ends the item walks of QLayout.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The minimum width is that of the widest item, so any single item can fit on a row of its
    // own.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int hSpace = m_hSpace();
    const int vSpace = m_vSpace();
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        // Items that are hidden or empty take no room and cause no wrap.
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // The first item of a row never wraps. Example: area x 0, width 100, 40-pixel items and
        // hSpace 10 put items at x 0 and 50; the third, at 100 + 40 > 100, wraps to the next row.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + vSpace;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + hSpace;
        rowHeight = std::max(rowHeight, size.height());
    }
    const QMargins m = contentsMargins();
    // The result is the height used from rect's top; with no visible items it is just the top and
    // bottom margins.
    return y + rowHeight - rect.y() + m.bottom();
}
