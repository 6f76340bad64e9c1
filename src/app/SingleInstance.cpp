#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tarvix-instance-") + qEnvironmentVariable("USERNAME");
#else
    // The runtime folder belongs to the user alone (0700).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tarvix-instance");
#endif
}

SingleInstance::Claim SingleInstance::claim()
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
            while (QLocalSocket *s = m_server->nextPendingConnection()) {
                // A connection is the whole request; nothing is read from it.
                s->abort();
                s->deleteLater();
                emit activationRequested();
            }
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
            socket.disconnectFromServer();
            return Claim::Handed;
        }
        QThread::msleep(50);
    }
    return Claim::NoAnswer;
}
