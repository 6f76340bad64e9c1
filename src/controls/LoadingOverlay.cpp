#include "controls/LoadingOverlay.h"

#include "controls/LoadingToken.h"
#include "controls/Spinner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {
QPointer<QWidget> g_overlayHost;
QPointer<LoadingOverlay> g_overlay;
int g_count = 0;
} // namespace

void LoadingOverlay::setHost(QWidget *host)
{
    g_overlayHost = host;
}

void LoadingOverlay::show()
{
    ++g_count;
    if (!g_overlayHost || g_overlay)
        return;
    g_overlay = new LoadingOverlay(g_overlayHost);
    g_overlay->setGeometry(g_overlayHost->rect());
    g_overlay->m_previousFocus = g_overlayHost->window()->focusWidget();
    g_overlay->QWidget::show();
    g_overlay->raise();
    g_overlay->setFocus();
}

void LoadingOverlay::dismiss()
{
    g_count = qMax(0, g_count - 1);
    if (g_count > 0 || !g_overlay)
        return;
    QPointer<QWidget> previous = g_overlay->m_previousFocus;
    // A screen that gave the focus to what it loaded keeps it there.
    const bool overlayHadFocus = g_overlay->hasFocus() || !QApplication::focusWidget();
    g_overlay->hide();
    g_overlay->deleteLater();
    g_overlay = nullptr;
    if (overlayHadFocus && previous && previous->isVisible())
        previous->setFocus();
}

void LoadingOverlay::keepOnTop()
{
    if (!g_overlay)
        return;
    g_overlay->raise();
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != g_overlay && g_overlayHost && g_overlayHost->isAncestorOf(focus)) {
        // Given back on dismissal, unless the screen has put the focus on what it loaded.
        g_overlay->m_previousFocus = focus;
        g_overlay->setFocus();
    }
}

bool LoadingOverlay::isShowing()
{
    return g_overlay != nullptr;
}

LoadingOverlay::LoadingOverlay(QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    m_spinner = new Spinner(this);
    m_spinner->resize(48, 48);
}

void LoadingOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        m_escapePressed = true;
}

// Back acts on release, as everywhere; only a press seen here counts, so an Escape held
// down before the overlay came does not cancel. The overlay stays until the cancelled
// requests have reported, and keeps the keys until then.
void LoadingOverlay::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() != Qt::Key_Escape || event->isAutoRepeat() || !m_escapePressed)
        return;
    m_escapePressed = false;
    LoadingToken::cancelAll();
}

void LoadingOverlay::resizeEvent(QResizeEvent *)
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 80));
}
