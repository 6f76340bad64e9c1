#pragma once

#include "core/MediaServerDialect.h"
#include "core/ServerFeatures.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The one place that asks a media server what it offers (ServerFeatures): once per server
// address for the whole run, however many screens want to know, in the background so that no
// page and no first picture waits for it. A screen built before the answer shows the features
// when it arrives; the player uses them only when they are already known as it opens (the
// movie home asks as it opens, so they normally are).
// A failed request (server down, not a media server) gives the waiting screens a server with
// none of the version-gated features and is not kept: the next screen to ask tries again.
// UI thread only.
class ServerFeaturesCache final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ServerFeatures &)>;

    static ServerFeaturesCache &instance();

    // What is known of the server at address; none while not asked, pending or failed.
    static std::optional<ServerFeatures> known(const QString &address);
    // done runs once, on a later turn of the event loop and only while context lives: at once
    // when the features of address are known, else when the one request for it answers.
    static void whenKnown(const QString &address, MediaServerDialect dialect, QObject *context, Done done);

private:
    explicit ServerFeaturesCache(QObject *parent) : QObject(parent) {}

    struct Waiting {
        QPointer<QObject> context;
        Done done;
    };
    static QString keyOf(const QString &address);
    void answered(const QString &key, const std::optional<ServerFeatures> &features);

    QHash<QString, ServerFeatures> m_known;
    QHash<QString, QList<Waiting>> m_waiting;
};
