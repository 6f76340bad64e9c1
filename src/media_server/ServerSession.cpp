/*
 * Brings a source back when its server ends the session. ended queues each screen's reload and
 * opens one sign-in form per account. While a form is open for one account, an ended call for
 * another is dropped. When the form returns a record, signedIn writes it into the stored sources,
 * emits renewed so every followed MediaServerApi switches to it, then queues the reloads whose
 * context still lives; closing the form without signing in drops the queue.
 */
#include "media_server/ServerSession.h"

#include "controls/Navigator.h"
#include "controls/Page.h"
#include "controls/Toast.h"
#include "core/SourceStore.h"
#include "media_server/Screens.h"
#include "tool/Global.h"

#include <QCoreApplication>

#include <utility>

namespace {

// A stored record of the account after a new sign-in: the form's address, login and session;
// a record named as the form was opened takes the form's name.
NetworkFolder renewedRecord(NetworkFolder record, const NetworkFolder &before, const NetworkFolder &form)
{
    // In store a record may carry a name changed since the form opened; that name is kept.
    if (record.name == before.name)
        record.name = form.name;
    record.networkAddress = form.networkAddress;
    record.userName = form.userName;
    record.password = form.password;
    record.auth = form.auth;
    record.userID = form.userID;
    record.token = form.token;
    return record;
}

} // namespace

ServerSession &ServerSession::instance()
{
    // Created on the heap and never deleted, so every connection made to it stays valid.
    static ServerSession *session = new ServerSession;
    return *session;
}

bool ServerSession::sameAccount(const NetworkFolder &a, const NetworkFolder &b)
{
    return a.protocol == b.protocol && a.networkAddress == b.networkAddress && a.userID == b.userID;
}

void ServerSession::follow(QObject *context, MediaServerApi &api)
{
    // The connection ends with context, which owns api, so the captured reference is never used
    // after api is gone.
    connect(&instance(), &ServerSession::renewed, context, [&api](const NetworkFolder &before, const NetworkFolder &after) {
        if (sameAccount(api.source(), before))
            api = MediaServerApi(after);
    });
}

void ServerSession::ended(QObject *context, const NetworkFolder &source, std::function<void()> reload)
{
    ServerSession &self = instance();
    // Here the call returns without queuing, so that screen's reload never runs.
    if (self.m_form && !sameAccount(self.m_source, source))
        return;
    self.m_waiting.append({context, std::move(reload)});
    if (!self.m_form)
        self.open(source);
}

void ServerSession::open(const NetworkFolder &source)
{
    m_source = source;
    Toast::show(QCoreApplication::translate("MediaServerApi", "Your sign-in to %1 has ended")
                    .arg(source.name.value_or(QString())));
    auto &nav = Navigator::instance();
    const NetworkFolder before = source;
    // A form that cannot open leaves nobody waiting.
    if (!nav.open<Screen::MediaServerSignIn>(source, [this, before](const NetworkFolder &record) { signedIn(before, record); })) {
        m_waiting.clear();
        return;
    }
    m_form = nav.top();
    // Back from the form: nothing changes, and nobody reloads.
    connect(m_form, &QObject::destroyed, this, [this] {
        m_form = nullptr;
        m_waiting.clear();
    });
}

void ServerSession::signedIn(const NetworkFolder &before, const NetworkFolder &form)
{
    // The form gives what it asked for; the rest of the record stays as it was.
    const NetworkFolder after = renewedRecord(before, before, form);
    // The stored sources are updated before renewed goes out.
    store(before, form);
    // Emptied before emitting, so an ended call made during the emit starts a new queue instead of
    // joining this one.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    emit renewed(before, after);
    for (const Waiting &w : waiting) {
        // Queued: the form is still closing, and the screen below takes the focus first.
        if (w.context)
            QMetaObject::invokeMethod(w.context, w.reload, Qt::QueuedConnection);
    }
}

void ServerSession::store(const NetworkFolder &before, const NetworkFolder &form)
{
    if (!Global::instance().pref)
        return;
    SourceStore sources(*Global::instance().pref);
    // A type with no known area falls back to the movie area.
    const SourceStore::Area area = SourceStore::areaOf(before.type.value_or(QString())).value_or(SourceStore::Area::Movie);
    QList<NetworkFolder> list = sources.sources(area);
    bool changed = false;
    for (NetworkFolder &record : list) {
        if (sameAccount(record, before)) {
            record = renewedRecord(record, before, form);
            changed = true;
        }
    }
    if (changed)
        sources.saveSources(area, list);
    // The current source is stored apart from the list, so it is renewed on its own.
    if (const auto current = sources.current(area); current && sameAccount(*current, before))
        sources.setCurrent(area, renewedRecord(*current, before, form));
}
