/*
 * Keeps one answer per normalized server address, and one queue of waiting callers per address
 * still being asked. The first caller for an address starts the request and later callers only
 * join its queue. The answer empties the queue, and it is stored only when the request succeeded.
 */
#include "core/ServerFeaturesCache.h"

#include "core/MediaServerApi.h"

#include <QCoreApplication>
#include <QTimer>

ServerFeaturesCache &ServerFeaturesCache::instance()
{
    // Parented to the application object, so it is deleted with it; the static pointer makes every
    // call share one instance.
    static auto *cache = new ServerFeaturesCache(QCoreApplication::instance());
    return *cache;
}

QString ServerFeaturesCache::keyOf(const QString &address)
{
    QString key = address.trimmed();
    while (key.endsWith(u'/'))
        key.chop(1);
    return key.toLower();
}

std::optional<ServerFeatures> ServerFeaturesCache::known(const QString &address)
{
    const ServerFeaturesCache &self = instance();
    const auto it = self.m_known.constFind(keyOf(address));
    if (it == self.m_known.cend())
        return std::nullopt;
    return *it;
}

void ServerFeaturesCache::whenKnown(const QString &address, MediaServerDialect dialect, QObject *context, Done done)
{
    ServerFeaturesCache &self = instance();
    const QString key = keyOf(address);
    if (const auto it = self.m_known.constFind(key); it != self.m_known.cend()) {
        // Deferred even when already known. context is the timer's receiver, so the call is
        // dropped if context is destroyed first.
        QTimer::singleShot(0, context, [features = *it, done] { done(features); });
        return;
    }
    auto &waiting = self.m_waiting[key];
    waiting.append({context, std::move(done)});
    // A request for this key is already out, and its answer will reach this caller too.
    if (waiting.size() > 1)
        return;
    MediaServerApi::serverFeatures(address, dialect, &self,
                                   [key](const MediaServerApi::Outcome &outcome, const ServerFeatures &features) {
        instance().answered(key, outcome.ok() ? std::optional(features) : std::nullopt);
    });
}

void ServerFeaturesCache::answered(const QString &key, const std::optional<ServerFeatures> &features)
{
    if (features)
        m_known.insert(key, *features);
    // take removes the queue. After a failure nothing is kept, so the next whenKnown for the key
    // starts a new request.
    const QList<Waiting> waiting = m_waiting.take(key);
    // A failure hands every waiter a default value: product Unknown, no version-gated features.
    const ServerFeatures given = features.value_or(ServerFeatures());
    for (const Waiting &w : waiting) {
        if (w.context)
            w.done(given);
    }
}
