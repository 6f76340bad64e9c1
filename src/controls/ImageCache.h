#pragma once

#include "tool/HttpRequest.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>

class QThreadPool;

// The one cache of network images (posters, backdrops, person pictures). An image is fetched
// with the headers its server wants, a bounded number at once (the rest wait in order),
// decoded on a worker at the size it is shown at, and kept in memory under a byte limit
// (least recently used goes first). A picture that is not an image, is larger than
// maxSourceSide on a side or too many bytes, or fails to download, gives a null image: the
// caller draws its placeholder. Each load belongs to a context object; when the last context
// waiting for an image is destroyed before it arrives, its download is cancelled (a card that
// left the view, a page that closed). UI thread only, apart from the decoding.
class ImageCache final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage &)>;

    static ImageCache &instance();

    static constexpr int maxRunning = 6;
    static constexpr int maxSourceSide = 8192;
    static constexpr qint64 maxDownloadBytes = 16 * 1024 * 1024;
    static constexpr qint64 defaultMaxBytes = 96 * 1024 * 1024;

    // Loads url decoded to cover size (never enlarged; an empty size keeps the image's own).
    // A cached image is handed to done at once; otherwise done runs later on the UI thread,
    // exactly once, unless context is destroyed first.
    void load(const QUrl &url, const QList<HttpRequest::Header> &headers, QSize size, QObject *context, Done done);
    // The cached image of url at size, or a null image.
    QImage cached(const QUrl &url, QSize size) const;

    // Decodes bytes to cover size; a null image for anything not decodable or too large.
    static QImage decode(const QByteArray &bytes, QSize size);

    // Keeps the downloaded pictures in folder as well, at most maxBytes of them (the ones
    // used longest ago go first): a picture seen before comes from there, not the network.
    // An empty folder turns the disk off.
    void setDiskCache(const QString &folder, qint64 maxBytes);
    static constexpr qint64 defaultDiskBytes = 64 * 1024 * 1024;
    // The bytes in the disk folder, as counted (tests).
    qint64 diskBytes() const;
    qint64 maxBytes() const;
    qint64 cachedBytes() const;
    // Downloads under way, and loads waiting for a free place.
    int running() const { return m_running; }
    int waiting() const;
    // Forgets every cached image (tests, benchmarks).
    void clear();

private:
    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };
    struct Job {
        QString key;
        HttpRequest request;
        QSize size;
        QList<Waiter> waiters;
        QObject *call = nullptr;   // the running download's context; deleting it aborts it
        bool decoding = false;
    };

    ImageCache();
    static QString keyOf(const QUrl &url, QSize size);
    void pump();
    void start(Job &job);
    void fetch(Job &job);
    void finish(const QString &key, const QImage &image);
    void dropWaiter(const QString &key, QObject *context);

    QCache<QString, QImage> m_images;
    // Keys that failed lately: not fetched again for every card made while scrolling.
    QCache<QString, bool> m_failed;
    QHash<QString, Job> m_jobs;
    QList<QString> m_queue;
    int m_running = 0;
    QThreadPool *m_decoders;

    // The disk layer; its folder and total are shared with the decoding threads.
    struct Disk;
    std::shared_ptr<Disk> m_disk;
};
