#include "platform/WakeLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

// The wake lock on a real session bus that has no screen-saver service, its calls counted by
// a bus monitor.
class WakeLockTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedInhibitIsNotRepeated();

private:
    // Sends a marked call on the lock's own connection and waits until the monitor has shown
    // it: every call sent before it has then been shown too.
    bool sync();
    int inhibitCalls() const { return int(m_seen.count("member=Inhibit\n")); }

    QProcess m_monitor;
    QByteArray m_seen;
    int m_marks = 0;
};

const QString screenSaver = u"org.freedesktop.ScreenSaver"_s;

void WakeLockTest::initTestCase()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("no session bus (run under dbus-run-session)");
    if (bus.interface()->isServiceRegistered(screenSaver))
        QSKIP("this session bus offers the screen-saver service");
    if (QStandardPaths::findExecutable(u"dbus-monitor"_s).isEmpty())
        QSKIP("dbus-monitor is not installed");
    connect(&m_monitor, &QProcess::readyReadStandardOutput, this,
            [this] { m_seen += m_monitor.readAllStandardOutput(); });
    m_monitor.start(u"dbus-monitor"_s,
                    {u"--session"_s, u"type='method_call',interface='%1'"_s.arg(screenSaver)});
    QVERIFY(m_monitor.waitForStarted());
    // The monitor is listening once a marked call shows; until then marks may be missed.
    QTRY_VERIFY_WITH_TIMEOUT(sync(), 10000);
}

void WakeLockTest::cleanupTestCase()
{
    if (m_monitor.state() != QProcess::NotRunning) {
        m_monitor.kill();
        m_monitor.waitForFinished();
    }
}

bool WakeLockTest::sync()
{
    const QString member = u"Mark%1"_s.arg(++m_marks);
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        screenSaver, u"/org/freedesktop/ScreenSaver"_s, screenSaver, member));
    return QTest::qWaitFor([&] { return m_seen.contains("member=" + member.toLatin1()); }, 2000);
}

// The bus refuses Inhibit at once; the lock asks once per wish, not again on every refusal.
void WakeLockTest::refusedInhibitIsNotRepeated()
{
    WakeLock lock;
    lock.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(!lock.isRequestPending(), 5000);
    QVERIFY(sync());
    QCOMPARE(inhibitCalls(), 1);

    // A changed wish asks again, once.
    lock.setActive(false);
    lock.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(!lock.isRequestPending(), 5000);
    QVERIFY(sync());
    QCOMPARE(inhibitCalls(), 2);
    QVERIFY(lock.isActive());
}

TARVIX_TEST_GUILESS_MAIN(WakeLockTest)
#include "test_wake_lock.moc"
