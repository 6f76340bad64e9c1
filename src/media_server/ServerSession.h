#pragma once

#include "core/MediaServerApi.h"
#include "models/NetworkFolder.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// What every media-server screen does when the server ends the session (a 401 after the
// sign-in, MediaServerApi::Failure::SessionEnded): it says so, and opens the sign-in form of
// that source with its name, address and user filled in, once per source however many screens
// met the ended session. A sign-in there updates the stored source in place (the area's list
// and its current source), every screen of the source takes the new record (follow), and the
// screens that met the ended session reload. Back from the form leaves the source as it was
// and reloads nothing: those screens keep showing the failure with its Retry.
// UI thread only.
class ServerSession final : public QObject {
    Q_OBJECT
public:
    static ServerSession &instance();

    // The session of source has ended: reload runs once the user has signed in again, as long
    // as context lives. Opens the form unless it is open for that account already.
    static void ended(QObject *context, const NetworkFolder &source, std::function<void()> reload);
    // Keeps api (a member of context) on its account's newest record for as long as context
    // lives.
    static void follow(QObject *context, MediaServerApi &api);
    // Whether two records are the same account of a server: protocol, address and user id.
    static bool sameAccount(const NetworkFolder &a, const NetworkFolder &b);

signals:
    // The account of before signed in again; after is its new record.
    void renewed(const NetworkFolder &before, const NetworkFolder &after);

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> reload;
    };

    void open(const NetworkFolder &source);
    void signedIn(const NetworkFolder &before, const NetworkFolder &form);
    static void store(const NetworkFolder &before, const NetworkFolder &form);

    QPointer<QObject> m_form;
    NetworkFolder m_source;
    QList<Waiting> m_waiting;
};
