#pragma once

#include "core/MediaServerApi.h"
#include "core/MediaServerDialect.h"
#include "models/NetworkFolder.h"

#include <QObject>
#include <QString>

class QTimer;

// One Quick Connect sign-in to a Jellyfin server: asks for a request (its six-digit code), asks
// every intervalMs whether a signed-in user approved it, then exchanges it for the record a
// password sign-in gives (MediaServerApi::quickConnectSignIn). Every request carries the
// sign-in header of client. Destroying the flow ends it: no request goes afterwards.
// UI thread only.
class QuickConnectFlow final : public QObject {
    Q_OBJECT
public:
    static constexpr int pollMs = 3000;

    // form: the server's address and protocol (name and user name as the record should have
    // them; an empty user name takes the server's).
    QuickConnectFlow(NetworkFolder form, MediaServerDialects::ClientInfo client, int intervalMs = pollMs,
                     QObject *parent = nullptr);

    // Asks for a new request (and drops the one before).
    void start();
    // After a failure that was not an expiry: asks again about the same request.
    void pollAgain();
    // Whether a request is under way (a code was given and has not expired).
    bool hasRequest() const { return !m_secret.isEmpty(); }

signals:
    void codeReady(const QString &code);
    // A user approved the request: the exchange is under way.
    void approved();
    void signedIn(const NetworkFolder &record);
    // expired: the server no longer knows the request (a new one is needed).
    void failed(const QString &reason, bool expired);

private:
    void poll();
    void exchange();
    // Whether the answer of a poll or an exchange ends there: one of an older request, a
    // cancelled one, or a failure (said through failed()).
    bool ended(int generation, const MediaServerApi::Outcome &outcome);
    void fail(const QString &reason, bool expired);

    NetworkFolder m_form;
    MediaServerDialects::ClientInfo m_client;
    QString m_secret;
    QTimer *m_poll;
    // Counts the requests started: an answer of an older one is dropped.
    int m_generation = 0;
};
