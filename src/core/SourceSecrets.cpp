/*
 * Moves the secrets of saved sources between the sealed settings store and the desktop keyring.
 * start and saved wait until it is known whether a keyring answers, then run sweep. sweep reads
 * all five stored values, writes one keyring entry per account, and after the last write answers
 * calls strip, which empties in the store only the secrets that were written. forget drops entries
 * of accounts no longer stored. fill later reads an entry back into a record that is being opened.
 */
#include "core/SourceSecrets.h"

#include "tool/Keyring.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Member = std::optional<QString> NetworkFolder::*;

// Every stored value that holds saved sources: three lists and the two current sources.
struct Stored {
    const QString &name;
    // True for a JSON array of records, false for a single record object.
    bool list;
};
const Stored storedSources[] = {{StoreKeys::networkFoldersWebdav, true},
                                {StoreKeys::networkFoldersMovie, true},
                                {StoreKeys::networkFoldersMusic, true},
                                {StoreKeys::movieNetworkFolder, false},
                                {StoreKeys::musicNetworkFolder, false}};

// A value that is missing, or that cannot be unsealed, gives an empty list, so sweep and strip
// skip it.
QList<NetworkFolder> recordsOf(const SettingsStore &store, const Stored &stored)
{
    if (stored.list) {
        const auto array = store.sealedArray(stored.name);
        return array ? NetworkFolder::listFromJson(*array) : QList<NetworkFolder>();
    }
    const auto object = store.sealedObject(stored.name);
    return object ? QList<NetworkFolder>{NetworkFolder::fromJson(*object)} : QList<NetworkFolder>();
}

void keep(SettingsStore &store, const Stored &stored, const QList<NetworkFolder> &records)
{
    // A single-record value writes back the first record. strip only calls this after changing a
    // record, so the list is not empty.
    store.setSealedJson(stored.name, stored.list ? NetworkFolder::listToJson(records) : records.first().toJson());
}

bool isMediaServer(const NetworkFolder &record)
{
    return record.isProtocol(NetworkFolder::emby) || record.isProtocol(NetworkFolder::jellyfin);
}

QString text(const std::optional<QString> &member)
{
    // Treats an absent member and an empty one alike.
    return member.value_or(QString());
}

// The members that hold a record's secrets, with their JSON keys.
QList<std::pair<QString, Member>> secretMembers(const NetworkFolder &record)
{
    // Local folders and other protocols have no secret members, so secretsOf gives them an empty
    // object.
    if (record.isProtocol(NetworkFolder::webdav))
        return {{u"password"_s, &NetworkFolder::password}};
    if (!isMediaServer(record))
        return {};
    QList<std::pair<QString, Member>> members{{u"token"_s, &NetworkFolder::token}};
    // One dialect's stored authorization carries the token itself.
    if (!text(record.token).isEmpty() && text(record.auth).contains(text(record.token)))
        members.append({u"auth"_s, &NetworkFolder::auth});
    return members;
}

// Every member that may be a secret, by the JSON key the keyring's entry uses for it.
const std::pair<QString, Member> allSecretMembers[] = {{u"password"_s, &NetworkFolder::password},
                                                       {u"token"_s, &NetworkFolder::token},
                                                       {u"auth"_s, &NetworkFolder::auth}};

// What the keyring keeps for one account: the compact JSON object of its secret members.
QString entryText(const QJsonObject &secrets)
{
    // Also serves as the identity of a set of secrets: strip compares these texts to decide what
    // the keyring holds.
    return QString::fromUtf8(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
}

// True only when the member that must exist for the protocol is empty. A media server with an
// empty token needs secrets even if auth is set.
bool needsSecrets(const NetworkFolder &record)
{
    if (record.isProtocol(NetworkFolder::webdav))
        return text(record.password).isEmpty();
    return isMediaServer(record) && text(record.token).isEmpty();
}

} // namespace

SourceSecrets &SourceSecrets::instance()
{
    // A function-local static with no Qt parent; it lives until the program exits.
    static SourceSecrets secrets;
    return secrets;
}

QString SourceSecrets::keyOf(const NetworkFolder &record)
{
    if (!record.isProtocol(NetworkFolder::webdav) && !isMediaServer(record))
        return {};
    // An absent user name or address leaves its part empty, for example "<protocol> @<address>".
    return text(record.protocol) + u' ' + text(record.userName) + u'@' + text(record.networkAddress);
}

QJsonObject SourceSecrets::secretsOf(const NetworkFolder &record)
{
    QJsonObject secrets;
    for (const auto &[name, member] : secretMembers(record)) {
        if (!text(record.*member).isEmpty())
            secrets.insert(name, text(record.*member));
    }
    return secrets;
}

NetworkFolder SourceSecrets::signedIn(NetworkFolder record)
{
    // An absent password stays absent, and a present one becomes an empty text rather than being
    // removed.
    if (record.password)
        record.password = QString();
    return record;
}

bool SourceSecrets::keptInOwnStore() const
{
    // True only once the keyring is known to be absent. While its state is still unknown this
    // gives false.
    return Keyring::instance().state() == Keyring::State::Absent;
}

void SourceSecrets::start(const QString &storePath)
{
    // sweep runs even when no keyring answers. It then writes nothing, but still strips the
    // passwords of signed-in media servers.
    Keyring::instance().whenKnown(this, [this, storePath](bool answers) {
        emit placeKnown(answers);
        sweep(storePath);
    });
}

void SourceSecrets::saved(const QString &storePath, const QList<NetworkFolder> &before)
{
    // Computed now from the copy of before, so the deferred callback does not need the keyring to
    // decide whether forget has work.
    bool anySecret = false;
    for (const NetworkFolder &record : before)
        anySecret = anySecret || !keyOf(record).isEmpty();
    Keyring::instance().whenKnown(this, [this, storePath, before, anySecret](bool answers) {
        // With no keyring, nothing is forgotten or moved, and records saved with secrets keep them
        // in the store.
        if (!answers)
            return;
        if (anySecret)
            forget(storePath, before);
        sweep(storePath);
    });
}

void SourceSecrets::sweep(const QString &storePath)
{
    // One sweep per store at a time. A request made during one is remembered and run once that
    // sweep ends, however many requests came.
    if (m_sweeping.contains(storePath)) {
        m_sweepAgain.insert(storePath);
        return;
    }
    // When no keyring answers, no secrets are chosen, so only media-server passwords can be
    // stripped.
    const bool keyring = Keyring::instance().state() == Keyring::State::Answers;
    // Per account: the secrets to keep (the last record listed wins) and every value seen.
    QHash<QString, QJsonObject> chosen;
    QHash<QString, QSet<QString>> seen;
    bool signedInPassword = false;
    {
        // Scoped so the store handle is released before any keyring write starts.
        const SettingsStore store(storePath);
        for (const Stored &stored : storedSources) {
            for (const NetworkFolder &record : recordsOf(store, stored)) {
                signedInPassword = signedInPassword || (isMediaServer(record) && !text(record.password).isEmpty());
                const QJsonObject secrets = secretsOf(record);
                if (!keyring || secrets.isEmpty())
                    continue;
                chosen.insert(keyOf(record), secrets);
                // Every entry text seen for the account is recorded, not only the chosen one.
                // strip later empties each record of that account whose secrets were seen here,
                // even if they differ from the entry written.
                seen[keyOf(record)].insert(entryText(secrets));
            }
        }
    }
    // Nothing to write. An empty moved still lets strip remove media-server passwords.
    if (chosen.isEmpty()) {
        if (signedInPassword)
            strip(storePath, {});
        return;
    }
    m_sweeping.insert(storePath);
    // Shared by all write callbacks; the last one to answer runs strip. Example: three accounts
    // give 3, and strip runs after the third answer, whether or not the writes succeeded.
    auto left = std::make_shared<qsizetype>(chosen.size());
    auto moved = std::make_shared<QHash<QString, QSet<QString>>>();
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) {
        const QString key = it.key();
        const QSet<QString> values = seen.value(key);
        Keyring::instance().write(key, entryText(it.value()), this, [=, this](bool written) {
            // A failed write leaves its account out of moved, so its secrets stay in the store
            // until a later sweep.
            if (written)
                moved->insert(key, values);
            if (--*left > 0)
                return;
            strip(storePath, *moved);
            m_sweeping.remove(storePath);
            // remove returns true only if a sweep was requested meanwhile, and that request then
            // runs once.
            if (m_sweepAgain.remove(storePath))
                sweep(storePath);
        });
    }
}

void SourceSecrets::strip(const QString &storePath, const QHash<QString, QSet<QString>> &moved)
{
    // Read again: the store may have changed while the keyring wrote. Only secrets that are
    // now in the keyring are emptied; one typed since stays until the next sweep.
    SettingsStore store(storePath);
    for (const Stored &stored : storedSources) {
        QList<NetworkFolder> records = recordsOf(store, stored);
        bool changed = false;
        for (NetworkFolder &record : records) {
            // Applies to every media-server record, whether or not its account was moved.
            if (isMediaServer(record) && !text(record.password).isEmpty()) {
                record = signedIn(record);
                changed = true;
            }
            const QJsonObject secrets = secretsOf(record);
            // Skips records whose current secrets are not among the texts written for their
            // account. Such a record may have been changed since sweep read the store.
            if (secrets.isEmpty() || !moved.value(keyOf(record)).contains(entryText(secrets)))
                continue;
            for (const auto &[name, member] : secretMembers(record)) {
                // Only members that have a value are set to empty; absent ones stay absent.
                if (record.*member)
                    record.*member = QString();
            }
            changed = true;
        }
        // Unchanged values are not written back.
        if (changed)
            keep(store, stored, records);
    }
}

void SourceSecrets::forget(const QString &storePath, const QList<NetworkFolder> &before)
{
    QSet<QString> named;
    {
        const SettingsStore store(storePath);
        for (const Stored &stored : storedSources) {
            // Local folders add an empty key here. That is harmless, because empty keys from
            // before are skipped below.
            for (const NetworkFolder &record : recordsOf(store, stored))
                named.insert(keyOf(record));
        }
    }
    QSet<QString> gone;
    for (const NetworkFolder &record : before) {
        const QString key = keyOf(record);
        // An account still named by any of the five stored values keeps its entry, even if it left
        // this particular list.
        if (!key.isEmpty() && !named.contains(key))
            gone.insert(key);
    }
    for (const QString &key : std::as_const(gone))
        Keyring::instance().remove(key, this, [](bool) {});
}

void SourceSecrets::fill(const NetworkFolder &record, QObject *context, std::function<void(const NetworkFolder &)> done)
{
    // In these cases done runs at once, before fill returns.
    if (!needsSecrets(record) || Keyring::instance().state() == Keyring::State::Absent) {
        done(record);
        return;
    }
    // Either the timeout or the keyring read may finish first. This flag makes done run only for
    // the first of them, and never twice.
    auto finished = std::make_shared<bool>(false);
    auto finish = [finished, done = std::move(done)](const NetworkFolder &filled) {
        if (*finished)
            return;
        *finished = true;
        done(filled);
    };
    // With context as receiver, the timeout is dropped if context is destroyed. It hands over the
    // record unchanged.
    QTimer::singleShot(fillTimeoutMs, context, [finish, record] { finish(record); });
    const QString key = keyOf(record);
    QPointer<QObject> alive(context);
    Keyring::instance().whenKnown(context, [finish, record, key, alive](bool answers) {
        // The QPointer turns a context destroyed while waiting into a plain finish, without
        // starting a read.
        if (!answers || !alive) {
            finish(record);
            return;
        }
        Keyring::instance().read(key, alive.data(), [finish, record](std::optional<QString> entry) {
            NetworkFolder filled = record;
            // A missing or unparsable entry gives an empty object, so the record is handed over
            // unchanged.
            const QJsonObject secrets = QJsonDocument::fromJson(entry.value_or(QString()).toUtf8()).object();
            for (const auto &[name, member] : allSecretMembers) {
                // Fills any of the three members found in the entry, but only where the record's
                // own value is empty; values that are not text are ignored.
                if (secrets.value(name).isString() && text(filled.*member).isEmpty())
                    filled.*member = secrets.value(name).toString();
            }
            finish(filled);
        });
    });
}
