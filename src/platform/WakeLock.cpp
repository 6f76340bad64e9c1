#include "platform/WakeLock.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

#include <QDebug>

WakeLock::WakeLock(QObject *parent)
    : QObject(parent)
{
}

WakeLock::~WakeLock()
{
    disable();
}

void WakeLock::enable()
{
#ifdef Q_OS_WIN
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    m_active = true;
#else
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qWarning("wake lock: no session bus: %s", qPrintable(bus.lastError().message()));
        return;
    }
    auto msg = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    msg << QStringLiteral("Tarvix") << QStringLiteral("Playing media");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            qWarning("wake lock: %s", qPrintable(reply.error().message()));
        } else {
            m_cookie = reply.value();
            m_active = true;
        }
        w->deleteLater();
    });
#endif
}

void WakeLock::disable()
{
    if (!m_active)
        return;
    m_active = false;
#ifdef Q_OS_WIN
    SetThreadExecutionState(ES_CONTINUOUS);
#else
    auto msg = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
    msg << m_cookie;
    QDBusConnection::sessionBus().asyncCall(msg);
#endif
}
