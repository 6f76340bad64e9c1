/*
 * Tracks the request slots of the live tokens for one host. The first begin creates the overlay
 * and takes the focus, and the last end removes it and gives the focus back. The newest instance
 * is published through a file-wide pointer that LoadingToken reads.
 */
#include "controls/LoadingTokens.h"

#include "controls/LoadingOverlay.h"
#include "tool/HttpCall.h"

#include <QApplication>

namespace {
// Set by the newest constructor and cleared only by that same instance's destructor.
LoadingTokens *g_current = nullptr;
}

LoadingTokens::LoadingTokens(QWidget *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    g_current = this;
}

LoadingTokens::~LoadingTokens()
{
    if (g_current == this)
        g_current = nullptr;
}

LoadingTokens *LoadingTokens::current()
{
    return g_current;
}

bool LoadingTokens::isShowing() const
{
    return m_overlay != nullptr;
}

void LoadingTokens::begin(HttpCall *call)
{
    // Recorded even without a host, so cancelAll still reaches the token's request.
    m_calls.append(call);
    if (!m_host || m_overlay)
        return;
    m_overlay = new LoadingOverlay(m_host);
    connect(m_overlay, &LoadingOverlay::backRequested, this, &LoadingTokens::cancelAll);
    m_overlay->setGeometry(m_host->rect());
    m_overlay->setPreviousFocus(m_host->window()->focusWidget());
    m_overlay->show();
    m_overlay->raise();
    m_overlay->setFocus();
}

void LoadingTokens::end(HttpCall *call)
{
    m_calls.removeOne(call);
    if (!m_calls.isEmpty() || !m_overlay)
        return;
    QPointer<QWidget> previous = m_overlay->previousFocus();
    // A screen that gave the focus to what it loaded keeps it there.
    const bool overlayHadFocus = m_overlay->hasFocus() || !QApplication::focusWidget();
    m_overlay->hide();
    // Deleted later, because end can run inside the overlay's own Escape handling (through
    // cancelAll).
    m_overlay->deleteLater();
    m_overlay = nullptr;
    if (overlayHadFocus && previous && previous->isVisible())
        previous->setFocus();
}

void LoadingTokens::keepOnTop()
{
    if (!m_overlay)
        return;
    m_overlay->raise();
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_overlay && m_host && m_host->isAncestorOf(focus)) {
        // Given back on dismissal, unless the screen has put the focus on what it loaded.
        m_overlay->setPreviousFocus(focus);
        m_overlay->setFocus();
    }
}

bool LoadingTokens::cancelAll()
{
    bool any = false;
    // A copy, because cancelling can end tokens and shrink m_calls during the loop.
    const auto calls = m_calls;
    for (HttpCall *call : calls) {
        // A cancelled request's handler may end other tokens.
        if (m_calls.contains(call) && call->isRunning()) {
            call->cancel();
            any = true;
        }
    }
    return any;
}
