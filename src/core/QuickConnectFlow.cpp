/*
 * Drives one Quick Connect sign-in as a chain of asynchronous requests. start asks for a request
 * and keeps its secret, then a single-shot timer runs poll until the server reports the request
 * approved, and exchange trades the secret for the signed-in record. Each callback captures the
 * generation that was current when its request went out, and start increments it, so answers that
 * belong to an earlier request are dropped. Failures go through fail, which clears the secret only
 * on expiry, so pollAgain can keep asking about the same request.
 */
#include "core/QuickConnectFlow.h"

#include "core/MediaServerApi.h"

#include <QCoreApplication>
#include <QTimer>

QuickConnectFlow::QuickConnectFlow(NetworkFolder form, MediaServerDialects::ClientInfo client, int intervalMs,
                                   QObject *parent)
    : QObject(parent)
    , m_form(std::move(form))
    , m_client(std::move(client))
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(intervalMs);
    // Single-shot, so the next poll is armed only after the previous answer arrives and polls
    // never overlap.
    m_poll->setSingleShot(true);
    connect(m_poll, &QTimer::timeout, this, &QuickConnectFlow::poll);
}

void QuickConnectFlow::start()
{
    // The timer is stopped and the secret cleared before the generation moves on, so the old
    // request can neither poll again nor be resumed.
    m_poll->stop();
    m_secret.clear();
    const int generation = ++m_generation;
    MediaServerApi::quickConnectInitiate(m_form, m_client, this,
                                         [this, generation](const MediaServerApi::Outcome &outcome,
                                                            const MediaServerApi::QuickConnect &started) {
        if (generation != m_generation || outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        // A failed request counts as expired, because there is no request to ask about and
        // pollAgain must start a new one.
        if (!outcome.ok())
            return fail(outcome.reason, true);
        m_secret = started.secret;
        emit codeReady(started.code);
        m_poll->start();
    });
}

void QuickConnectFlow::pollAgain()
{
    // hasRequest stays true after failures that are not expiries, so the same secret is polled
    // again.
    if (hasRequest())
        poll();
    else
        start();
}

void QuickConnectFlow::poll()
{
    const int generation = m_generation;
    MediaServerApi::quickConnectPoll(m_form, m_client, m_secret, this,
                                     [this, generation](const MediaServerApi::Outcome &outcome,
                                                        const MediaServerApi::QuickConnect &state) {
        if (ended(generation, outcome))
            return;
        if (!state.authenticated) {
            m_poll->start();
            return;
        }
        emit approved();
        exchange();
    });
}

void QuickConnectFlow::exchange()
{
    const int generation = m_generation;
    MediaServerApi::quickConnectSignIn(m_form, m_client, m_secret, this,
                                       [this, generation](const MediaServerApi::Outcome &outcome,
                                                          const NetworkFolder &record) {
        if (!ended(generation, outcome))
            emit signedIn(record);
    });
}

bool QuickConnectFlow::ended(int generation, const MediaServerApi::Outcome &outcome)
{
    if (generation != m_generation || outcome.failure == MediaServerApi::Failure::Cancelled)
        return true;
    // Expiry is checked before ok() so that it gets its own message and clears the secret, while
    // any other failure keeps the secret for pollAgain.
    if (MediaServerApi::isExpired(outcome))
        fail(QCoreApplication::translate("QuickConnectFlow", "The code has expired"), true);
    else if (!outcome.ok())
        fail(outcome.reason, false);
    // True for every failure, so the callers neither re-arm the timer nor emit anything further.
    return !outcome.ok();
}

void QuickConnectFlow::fail(const QString &reason, bool expired)
{
    if (expired)
        m_secret.clear();
    emit failed(reason, expired);
}
