/*
 * Stores secrets under one fixed service name through QtKeychain jobs, and learns once whether a
 * Secret Service keyring answers. Every operation is asynchronous: a job starts, finishes later,
 * and its result reaches the callback only while the given context object lives. whenKnown()
 * starts a probe that asks the session bus whether the secrets name has an owner, then reads a key
 * that is never written. settle() records the first outcome and emits known() to every waiting
 * caller.
 */
#include "tool/Keyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString service = QStringLiteral("Tarvix");
const QString secretService = QStringLiteral("org.freedesktop.secrets");
// Read once to learn whether the keyring answers; it is never written.
const QString probeKey = QStringLiteral("keyring-probe");

// Runs a job and hands it to done when it finishes, if the context still lives.
void run(QKeychain::Job *job, QObject *context, std::function<void(QKeychain::Job &)> done)
{
    // The job deletes itself after finishing. Because context is the receiver, the callback is
    // dropped if context is destroyed first.
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job *finished) {
        done(*finished);
    });
    job->start();
}

} // namespace

Keyring &Keyring::instance()
{
    static Keyring keyring;
    return keyring;
}

void Keyring::whenKnown(QObject *context, std::function<void(bool answers)> done)
{
    // Once the state is settled, the answer comes synchronously, before whenKnown returns.
    if (m_state != State::Unknown) {
        done(m_state == State::Answers);
        return;
    }
    // The connection is single-shot, so each waiter is called at most once; several callers may
    // wait on the same probe.
    connect(this, &Keyring::known, context, [done = std::move(done)](bool answers) { done(answers); },
            Qt::SingleShotConnection);
    probe();
}

void Keyring::probe()
{
    if (m_probing)
        return;
    m_probing = true;
    // Whichever comes first, this time-out or the probe's result, settles the state; settle()
    // ignores the other.
    QTimer::singleShot(probeTimeoutMs, this, [this] { settle(State::Absent); });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        // Settled from the event loop rather than inside probe() itself.
        QTimer::singleShot(0, this, [this] { settle(State::Absent); });
        return;
    }
    // Asked without starting the service: a keyring that does not run is not one that answers.
    auto *watcher = new QDBusPendingCallWatcher(
        bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), secretService), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<bool> reply = *call;
        if (reply.isError() || !reply.value()) {
            settle(State::Absent);
            return;
        }
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(probeKey);
        run(job, this, [this](QKeychain::Job &done) {
            // EntryNotFound still proves that the keyring answered, since the probe key is never
            // stored.
            const bool answers = done.error() == QKeychain::NoError || done.error() == QKeychain::EntryNotFound;
            settle(answers ? State::Answers : State::Absent);
        });
    });
}

void Keyring::settle(State state)
{
    // Only the first settle after probing started takes effect; later calls, such as a late
    // time-out, do nothing.
    if (m_state != State::Unknown || !m_probing)
        return;
    m_probing = false;
    m_state = state;
    emit known(state == State::Answers);
}

void Keyring::read(const QString &key, QObject *context, std::function<void(std::optional<QString>)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    run(job, context, [done = std::move(done)](QKeychain::Job &finished) {
        // Any error, a missing entry included, reads as no value.
        if (finished.error() != QKeychain::NoError) {
            done(std::nullopt);
            return;
        }
        done(static_cast<QKeychain::ReadPasswordJob &>(finished).textData());
    });
}

void Keyring::write(const QString &key, const QString &secret, QObject *context, std::function<void(bool)> done)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    run(job, context, [done = std::move(done)](QKeychain::Job &finished) { done(finished.error() == QKeychain::NoError); });
}

void Keyring::remove(const QString &key, QObject *context, std::function<void(bool)> done)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    run(job, context, [done = std::move(done)](QKeychain::Job &finished) {
        // Deleting a key that is not there counts as success.
        done(finished.error() == QKeychain::NoError || finished.error() == QKeychain::EntryNotFound);
    });
}
