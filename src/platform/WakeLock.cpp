/*
 * Keeps the display awake by tracking a wanted state and applying it. On Windows this is one
 * execution-state call; on Linux it is asynchronous Inhibit and UnInhibit calls on the session
 * bus. setActive and the destructor change the wish and then call apply. On Linux, apply keeps at
 * most one Inhibit in flight and runs again when its reply arrives, so a wish changed in the
 * meantime is picked up then.
 */
#include "platform/WakeLock.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {
#ifndef Q_OS_WIN
// The desktop's answer does not change during a run: say it once.
void reportFailure(const QString &message)
{
    static bool reported = false;
    if (!reported) {
        reported = true;
        qWarning("wake lock: %s", qPrintable(message));
    }
}

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
#endif
} // namespace

WakeLock::WakeLock(QObject *parent)
    : QObject(parent)
{
}

WakeLock::~WakeLock()
{
    // Clearing the wish makes apply release any inhibition still held before the object goes.
    m_wanted = false;
    apply();
}

void WakeLock::setActive(bool active)
{
    if (m_wanted == active)
        return;
    m_wanted = active;
    // Counting every change lets apply tell a refused old wish from a new one. For example, active
    // at wish 1 is refused, inactive is wish 2, and active again at wish 3 asks anew.
    ++m_wish;
    apply();
}

#ifdef Q_OS_WIN
void WakeLock::apply()
{
    // ES_CONTINUOUS alone clears the display and system requirements set earlier by this thread.
    SetThreadExecutionState(m_wanted ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED
                                     : ES_CONTINUOUS);
}
#else
void WakeLock::apply()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        static bool reported = false;
        if (m_wanted && !reported) {
            reported = true;
            qWarning("wake lock: no session bus: %s", qPrintable(bus.lastError().message()));
        }
        return;
    }
    if (m_requestPending)
        return;   // a pending Inhibit re-applies the wish when its reply arrives
    // UnInhibit needs the cookie that the Inhibit reply gave; it is sent without waiting for an
    // answer.
    if (!m_wanted && m_cookie != 0) {
        QDBusMessage msg = QDBusMessage::createMethodCall(service, path, service,
                                                          QStringLiteral("UnInhibit"));
        msg << m_cookie;
        bus.asyncCall(msg);
        m_cookie = 0;
        return;
    }
    // After a refused Inhibit, ask again only once the wish has changed: a desktop without
    // the service answers at once, and asking on every answer would spin.
    if (m_wanted && m_cookie == 0 && m_refusedWish != m_wish) {
        QDBusMessage msg = QDBusMessage::createMethodCall(service, path, service,
                                                          QStringLiteral("Inhibit"));
        msg << QCoreApplication::applicationName() << QStringLiteral("Playing media");
        m_requestPending = true;
        // The wish is captured now, so a refusal is recorded against the wish that asked and not a
        // later one.
        const quint64 wish = m_wish;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, wish](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    m_requestPending = false;
                    const QDBusPendingReply<uint> reply = *w;
                    if (reply.isValid()) {
                        m_cookie = reply.value();
                    } else {
                        m_refusedWish = wish;
                        reportFailure(reply.error().message());
                    }
                    // Re-applying lets a wish changed while the request was pending take effect,
                    // for example an UnInhibit sent right after the cookie arrives.
                    apply();
                });
    }
}
#endif
