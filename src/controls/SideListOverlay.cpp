/*
 * Lays out list columns side by side from the left edge below an inset, paints the black behind
 * each visible one, and masks the parent overlay so the top strip lets input through to the
 * player. The layout runs again on a resize, on a change of the title bar state and on a change of
 * units, since the inset and the column widths depend on them. close reaches the Overlay that
 * showOverTop puts it in through its parent widget.
 */
#include "controls/SideListOverlay.h"

#include "controls/Navigator.h"
#include "controls/Overlay.h"
#include "state/TitleBarStateModel.h"
#include "tool/Units.h"

#include <QMouseEvent>
#include <QPainter>

SideListOverlay::SideListOverlay(QWidget *parent)
    : QWidget(parent)
{
    connect(&TitleBarStateModel::instance(), &TitleBarStateModel::changed, this, &SideListOverlay::layoutColumns);
    connect(&units(), &Units::changed, this, &SideListOverlay::layoutColumns);
}

FocusList *SideListOverlay::addColumn(const Column &column)
{
    auto *list = new FocusList(FocusList::Flow::Vertical, this);
    m_columns << column;
    m_lists << list;
    layoutColumns();
    return list;
}

void SideListOverlay::showOverTop()
{
    // Not centred: the overlay fills the window so the columns can sit at its left edge.
    auto *overlay = Navigator::instance().showOverlay(this, {.dismissible = true, .centred = false});
    connect(overlay, &Overlay::closed, this, &SideListOverlay::closed);
}

void SideListOverlay::close()
{
    // Outside an Overlay, e.g. before showOverTop, the cast gives null and nothing closes.
    if (auto *overlay = qobject_cast<Overlay *>(parentWidget()))
        overlay->close();
}

int SideListOverlay::topInset() const
{
    return TitleBarStateModel::instance().isFullScreen() ? 0 : units().h(22);
}

void SideListOverlay::layoutColumns()
{
    const int top = topInset();
    // No safe-area inset on the desktop: the first column starts at the left edge.
    int x = 0;
    // Hidden columns still get a geometry but take no width: with widths 300 and 200 and the first
    // hidden, the second starts at x = 0.
    for (qsizetype i = 0; i < m_lists.size(); ++i) {
        const int w = m_columns.at(i).width();
        m_lists.at(i)->setGeometry(x, top, w, height() - top);
        if (m_lists.at(i)->isVisibleTo(this))
            x += w;
    }
    // Outside full screen the player's title bar stays visible and usable above the overlay.
    if (auto *overlay = parentWidget()) {
        // In full screen the mask is cleared and the overlay takes input over the whole window.
        if (top == 0)
            overlay->clearMask();
        else
            overlay->setMask(QRegion(0, top, overlay->width(), overlay->height() - top));
    }
    // The black rectangles follow the lists' geometries, so they are painted again after each
    // layout.
    update();
}

void SideListOverlay::resizeEvent(QResizeEvent *)
{
    layoutColumns();
}

void SideListOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (qsizetype i = 0; i < m_lists.size(); ++i) {
        // Only visible columns get their black; an opacity of 0.6 gives alpha qRound(153) = 153.
        if (m_lists.at(i)->isVisibleTo(this))
            p.fillRect(m_lists.at(i)->geometry(), QColor(0, 0, 0, qRound(255 * m_columns.at(i).opacity)));
    }
}

void SideListOverlay::mousePressEvent(QMouseEvent *event)
{
    // The click is taken here and not passed on to the player under the overlay.
    event->accept();
    close();
}
