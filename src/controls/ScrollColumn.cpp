/*
 * Wraps one vertical layout in a frameless, transparent scroll area and keeps its gaps and side
 * margins in design units. Each gap is stored with its height in units, and applyUnits converts
 * every gap and the margins to pixels again whenever the units change. Key presses are ignored so
 * they travel on to the parents.
 */
#include "controls/ScrollColumn.h"

#include "tool/Units.h"

#include <QKeyEvent>
#include <QLayoutItem>
#include <QVBoxLayout>

ScrollColumn::ScrollColumn(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The content widget follows the viewport's width, so rows stretch across it and only the
    // height scrolls.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; }"
                                 "QScrollBar::handle:vertical { background: rgba(255,255,255,80); border-radius: 3px; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setWidget(content);
    // setWidget turns the content's background filling on; the column shows the screen's.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(&units(), &Units::changed, this, &ScrollColumn::applyUnits);
}

void ScrollColumn::addGap(qreal h)
{
    // The pixel height is taken now, and the unit height is kept beside the spacer so applyUnits
    // can recompute it.
    auto *gap = new QSpacerItem(0, units().h(h), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addSpacerItem(gap);
    m_gaps.append({gap, h});
}

void ScrollColumn::setSideMargins(qreal w)
{
    m_sideMargins = w;
    applyUnits();
}

// Also called from setSideMargins, so new margins take effect at once and not only at the next
// units change.
void ScrollColumn::applyUnits()
{
    const auto &u = units();
    for (const auto &[gap, h] : std::as_const(m_gaps))
        gap->changeSize(0, u.h(h), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->setContentsMargins(u.w(m_sideMargins), 0, u.w(m_sideMargins), 0);
    // changeSize alone does not lay the column out again; the invalidate makes the layout take up
    // the new sizes.
    m_column->invalidate();
}

void ScrollColumn::keyPressEvent(QKeyEvent *event)
{
    // Ignoring sends the key to the parent widgets instead of letting the scroll area scroll on
    // the arrow keys.
    event->ignore();
}
