#include "controls/SelectHoldGuard.h"

#include "controls/FocusButton.h"

#include <QApplication>
#include <QKeyEvent>

SelectHoldGuard &SelectHoldGuard::instance()
{
    static SelectHoldGuard *g = new SelectHoldGuard;
    return *g;
}

SelectHoldGuard::SelectHoldGuard()
{
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(pairWaitMs);
    connect(&m_pendingTimer, &QTimer::timeout, this, &SelectHoldGuard::endHold);
}

void SelectHoldGuard::install()
{
    auto &g = instance();
    if (g.m_installed || !QCoreApplication::instance())
        return;
    g.m_installed = true;
    QCoreApplication::instance()->installEventFilter(&g);
    // A key let go in another program never reaches this one: a hold ends with the focus.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, &g, [](Qt::ApplicationState state) {
            auto &g = instance();
            if (state == Qt::ApplicationActive)
                return;
            g.m_pendingTimer.stop();
            g.m_pending.reset();
            g.m_holding = false;
            g.m_owner = nullptr;
            g.m_swallowRest = false;
        });
    }
}

void SelectHoldGuard::swallowRestOfHold()
{
    install();
    auto &g = instance();
    if (g.m_holding)
        g.m_swallowRest = true;
    else
        g.m_widgetSwallow = true;
}

bool SelectHoldGuard::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (m_delivering || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The window system hands each key event to a window first; from there it goes to the
    // focused widget. Events sent straight to widgets are synthesized.
    if (!watched->isWindowType() || type == QEvent::ShortcutOverride)
        return onWidgetKey(type, key);
    auto *window = static_cast<QWindow *>(watched);
    if (!FocusButton::isActivateKey(key->key())) {
        // Keep the order of events: a held-back release goes before any other key.
        if (m_pending)
            endHold();
        return false;
    }
    return type == QEvent::KeyPress ? onWindowPress(window, key) : onWindowRelease(window, key);
}

bool SelectHoldGuard::onWidgetKey(QEvent::Type type, QKeyEvent *key)
{
    if (!m_widgetSwallow || !FocusButton::isActivateKey(key->key()))
        return false;
    if (type == QEvent::KeyRelease && !key->isAutoRepeat())
        m_widgetSwallow = false;
    key->accept();
    return true;
}

bool SelectHoldGuard::onWindowPress(QWindow *window, QKeyEvent *key)
{
    bool repeat = key->isAutoRepeat();
    if (m_pending) {
        // Pairs are told by the window system's timestamp; without one, by the toolkit's flag.
        if (m_pending->key == key->key() && key->timestamp() != 0 && m_pending->timestamp == key->timestamp()) {
            m_pending.reset();
            m_pendingTimer.stop();
            repeat = true;
        } else {
            endHold();
        }
    }
    if (!m_holding && key->timestamp() != 0 && m_lastEndStamp == key->timestamp() && m_lastEndKey == key->key()) {
        // The pair's press came after its release was taken as the end: the key is still held,
        // and the hold has had its action.
        m_holding = true;
        m_key = key->key();
        m_owner = nullptr;
        m_swallowRest = true;
        return true;
    }
    if (m_holding && m_key == key->key())
        repeat = true;
    if (!repeat) {
        m_holding = true;
        m_key = key->key();
        m_owner = QApplication::focusWidget();
        m_swallowRest = false;
        m_lastEndStamp.reset();
        return false;
    }
    if (!m_holding || m_swallowRest || QApplication::focusWidget() != m_owner) {
        // Whatever took the focus during the hold gets none of it.
        m_swallowRest = m_holding;
        return true;
    }
    deliver(QEvent::KeyPress, capture(window, key), true);
    return true;
}

bool SelectHoldGuard::onWindowRelease(QWindow *window, QKeyEvent *key)
{
    // A release the toolkit recognised as half of a repeat pair; its press follows, flagged.
    if (key->isAutoRepeat())
        return true;
    if (!m_holding)
        return false;
    if (m_pending)
        endHold();
    m_pending = capture(window, key);
    m_pendingTimer.start();
    return true;
}

void SelectHoldGuard::endHold()
{
    m_pendingTimer.stop();
    if (!m_pending)
        return;
    const KeyCopy r = *m_pending;
    m_pending.reset();
    const bool toOwner = m_holding && !m_swallowRest && QApplication::focusWidget() == m_owner;
    m_holding = false;
    m_owner = nullptr;
    m_swallowRest = false;
    m_lastEndStamp = r.timestamp;
    m_lastEndKey = r.key;
    if (toOwner)
        deliver(QEvent::KeyRelease, r, false);
}

SelectHoldGuard::KeyCopy SelectHoldGuard::capture(QWindow *window, const QKeyEvent *key)
{
    return {window, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
            key->nativeModifiers(), key->text(), key->timestamp()};
}

void SelectHoldGuard::deliver(QEvent::Type type, const KeyCopy &k, bool autoRepeat)
{
    if (!k.window)
        return;
    QKeyEvent event(type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text, autoRepeat);
    event.setTimestamp(k.timestamp);
    // Through the window, as the window system's own events go: to the focused widget, then
    // on to its parents while nobody accepts it.
    m_delivering = true;
    QCoreApplication::sendEvent(k.window, &event);
    m_delivering = false;
}
