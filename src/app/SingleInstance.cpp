#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QGuiApplication>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tarvix-instance-") + qEnvironmentVariable("USERNAME") + u'-' + sessionKey();
#else
    // The runtime folder belongs to the user alone (0700).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tarvix-instance-")
        + sessionKey();
#endif
}

QString SingleInstance::sessionKey()
{
#ifdef Q_OS_WIN
    // One desktop session per logon: the session's id tells them apart.
    return qEnvironmentVariable("SESSIONNAME", QStringLiteral("console"));
#else
    // The display the window shows on; without one (an off-screen run), the session bus.
    const QString platform = QGuiApplication::platformName();
    QString display = platform == QLatin1String("wayland") ? qEnvironmentVariable("WAYLAND_DISPLAY")
        : platform == QLatin1String("xcb")                 ? qEnvironmentVariable("DISPLAY")
                                                           : QString();
    // ":0" and ":0.0" are one X server.
    static const QRegularExpression screen(QStringLiteral(R"(^([^:]*:\d+)\.\d+$)"));
    display.replace(screen, QStringLiteral("\\1"));
    const QString session = display.isEmpty()
        ? platform + u'-' + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")
        : platform + u'-' + display;
    // A plain, short file name, whatever the variables hold.
    QString key;
    for (const QChar c : session)
        key += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'_');
    if (key.size() > 40)
        key = QString::fromLatin1(QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return key;
#endif
}

SingleInstance::Claim SingleInstance::claim(const QString &request)
{
#ifdef Q_OS_WIN
    const QString lockPath = QDir::temp().filePath(m_name + QStringLiteral(".lock"));
#else
    const QString lockPath = m_name + QStringLiteral(".lock");
#endif
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process has died is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // A socket left by a process that died would keep the name taken.
        QLocalServer::removeServer(m_name);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = m_server->nextPendingConnection())
                serve(s);
        });
        // Without the socket this instance still runs; later starts then find no answer.
        m_server->listen(m_name);
        return Claim::First;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No lock can be made here (no runtime folder): run unguarded rather than not at all.
        m_lock.reset();
        return Claim::First;
    }
    m_lock.reset();
    // The running instance may be starting: it takes the lock before it listens.
    const QDeadlineTimer deadline(answerWaitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(200)) {
            if (!request.isEmpty()) {
                socket.write(request.toUtf8().left(maxRequestBytes + 1) + '\n');
                socket.waitForBytesWritten(1000);
            }
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return Claim::Handed;
        }
        QThread::msleep(50);
    }
    return Claim::NoAnswer;
}

// A connection is one request: the line it sends before it closes, if any. A peer that sends
// too much or never closes still brings the window to the front, and nothing is opened.
void SingleInstance::serve(QLocalSocket *socket)
{
    socket->setParent(this);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    // closed: the peer ended its request; otherwise it is cut short.
    const auto finish = [this, socket, timer](bool closed) {
        if (socket->property("served").toBool())
            return;
        socket->setProperty("served", true);
        timer->stop();
        QByteArray data = socket->readAll();
        const bool whole = closed && data.size() <= maxRequestBytes + 1;
        socket->abort();
        socket->deleteLater();
        emit activationRequested();
        const qsizetype end = data.indexOf('\n');
        if (whole && end > 0)
            emit openRequested(QString::fromUtf8(data.left(end)));
    };
    connect(socket, &QLocalSocket::readyRead, this, [socket, finish] {
        if (socket->bytesAvailable() > maxRequestBytes + 1)
            finish(false);
    });
    connect(socket, &QLocalSocket::disconnected, this, [finish] { finish(true); });
    connect(timer, &QTimer::timeout, this, [finish] { finish(false); });
    timer->start(2000);
    if (socket->state() == QLocalSocket::UnconnectedState)
        finish(true);
}
