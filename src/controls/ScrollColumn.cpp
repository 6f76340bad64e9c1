#include "controls/ScrollColumn.h"

#include <QKeyEvent>
#include <QLayoutItem>
#include <QVBoxLayout>

ScrollColumn::ScrollColumn(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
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
}

void ScrollColumn::clearRows()
{
    // Nested layouts (rows of their own) hold widgets too; every old widget goes, hidden at
    // once so that it neither shows nor takes the focus before it is deleted.
    const auto children = content()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        w->hide();
        w->deleteLater();
    }
    while (QLayoutItem *item = m_column->takeAt(0))
        delete item;
}

void ScrollColumn::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void ScrollColumn::showRows()
{
    if (!content()->isVisible())
        return;
    const auto children = content()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (!w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    }
}
