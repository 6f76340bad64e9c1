#pragma once

#include "models/NetworkFolder.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// Where the secrets of saved sources live. When the desktop's keyring answers, each account's
// secrets (a WebDAV password; a media server's token, and its stored authorization when that
// carries the token) are kept in the keyring under the account's key, and the sealed records
// in the settings store keep those members empty, all else as it was. When no keyring answers,
// they stay in the sealed records. A media server keeps no password once signed in.
// Nothing here blocks: the keyring answers later. UI thread only.
class SourceSecrets final : public QObject {
    Q_OBJECT
public:
    static SourceSecrets &instance();

    // Longest a source being opened waits for its secret; it then opens without one.
    static constexpr int fillTimeoutMs = 10000;

    // The keyring entry of the record's account, "<protocol> <user name>@<address>"; empty for
    // a record that keeps no secret (a local folder).
    static QString keyOf(const NetworkFolder &record);
    // The record's secret members that are not empty, by JSON key.
    static QJsonObject secretsOf(const NetworkFolder &record);
    // The record as a media server keeps it after sign-in: without its password.
    static NetworkFolder signedIn(NetworkFolder record);

    // Asks whether a keyring answers and, when one does, moves the secrets that the store at
    // path still holds into it (those of a store written before, or kept while no keyring
    // answered). Called at start, after the first frame: start-up never waits for it.
    void start(const QString &storePath);
    // Sources were saved to the store at path, replacing `before`: their secrets move to the
    // keyring, and the secrets of accounts that no stored record names any more are removed.
    void saved(const QString &storePath, const QList<NetworkFolder> &before);
    // Hands done the record with its secrets: from the keyring when its own are empty and a
    // keyring answers, else as it is (also after fillTimeoutMs without an answer). At once when
    // nothing is to be read. Nothing is called once context is gone.
    void fill(const NetworkFolder &record, QObject *context, std::function<void(const NetworkFolder &)> done);

    // Whether this run keeps passwords in the program's own store: no keyring answers.
    bool keptInOwnStore() const;

signals:
    // Once it is known where secrets are kept this run.
    void placeKnown(bool keyring);

private:
    SourceSecrets() = default;
    void sweep(const QString &storePath);
    void strip(const QString &storePath, const QHash<QString, QSet<QString>> &moved);
    void forget(const QString &storePath, const QList<NetworkFolder> &before);

    QSet<QString> m_sweeping;
    QSet<QString> m_sweepAgain;
};
