#include "controls/Overlay.h"

#include "controls/IconButton.h"
#include "controls/TitleBar.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

Overlay::Overlay(QWidget *content, const Options &options, QWidget *host)
    : QWidget(host)
    , m_content(content)
    , m_options(options)
{
    setObjectName(QStringLiteral("overlay"));
    setFocusPolicy(Qt::NoFocus);
    m_content->setParent(this);
    m_content->installEventFilter(this);
    setGeometry(host->rect());
    placeContent();
}

void Overlay::close()
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    emit closed();
    deleteLater();
}

void Overlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    if (!m_content->geometry().contains(at)) {
        if (m_options.dismissible) {
            close();
            return;
        }
        // No dialog holds the program: the close button of the title bar below still quits.
        if (windowCloseButtonAt(at)) {
            window()->close();
            return;
        }
    }
    // The press has handed the focus to the window below; it belongs to the content, so that
    // the remote's keys still reach it.
    QWidget *last = m_content->focusWidget();
    if (last && QApplication::focusWidget() != last)
        last->setFocus(Qt::OtherFocusReason);
}

bool Overlay::windowCloseButtonAt(const QPoint &at)
{
    QWidget *host = parentWidget();
    if (!host)
        return false;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *below = host->childAt(mapToParent(at));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    for (QWidget *w = below; w && w != host; w = w->parentWidget()) {
        if (auto *bar = qobject_cast<TitleBar *>(w))
            return bar->closeButton() && (below == bar->closeButton() || bar->closeButton()->isAncestorOf(below));
    }
    return false;
}

void Overlay::resizeEvent(QResizeEvent *)
{
    placeContent();
}

bool Overlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        && m_options.centred && event->type() == QEvent::LayoutRequest)
        placeContent();
    return QWidget::eventFilter(watched, event);
}

void Overlay::placeContent()
{
    if (!m_options.centred) {
        m_content->setGeometry(rect());
        return;
    }
    m_content->adjustSize();
    QSize s = m_content->size();
    // Wrapped text needs the height for the box's width, which adjustSize does not ask for.
    if (m_content->hasHeightForWidth())
        s.setHeight(qMax(s.height(), m_content->heightForWidth(s.width())));
    m_content->resize(s);
    m_content->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

void Overlay::paintEvent(QPaintEvent *)
{
    if (m_options.barrier.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_options.barrier);
}

void Overlay::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken on release so that the press does not reach the page below as well.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    event->ignore();
}

void Overlay::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        if (m_options.dismissible)
            close();
        return;
    }
    event->ignore();
}
