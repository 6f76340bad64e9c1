#include "controls/ImageCache.h"

#include "tool/HttpClient.h"
#include "tool/HttpResult.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>

namespace {

// Images are fetched with short time limits: a picture that is slow only leaves its
// placeholder up.
constexpr int connectTimeoutMs = 10000;
constexpr int deadlineMs = 30000;
constexpr int failedRemembered = 1024;

} // namespace

ImageCache &ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache()
    : m_decoders(new QThreadPool(this))
{
    m_decoders->setMaxThreadCount(2);
    m_images.setMaxCost(defaultMaxBytes);
    m_failed.setMaxCost(failedRemembered);
}

QString ImageCache::keyOf(const QUrl &url, QSize size)
{
    return QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + url.toString(QUrl::FullyEncoded);
}

void ImageCache::setMaxBytes(qint64 bytes)
{
    m_images.setMaxCost(bytes);
}

qint64 ImageCache::maxBytes() const
{
    return m_images.maxCost();
}

qint64 ImageCache::cachedBytes() const
{
    return m_images.totalCost();
}

int ImageCache::waiting() const
{
    return int(m_queue.size());
}

void ImageCache::clear()
{
    m_images.clear();
    m_failed.clear();
}

QImage ImageCache::cached(const QUrl &url, QSize size) const
{
    const QImage *image = m_images.object(keyOf(url, size));
    return image ? *image : QImage();
}

QImage ImageCache::decode(const QByteArray &bytes, QSize size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The header alone tells the size: a huge picture is refused before it is decoded.
    const QSize source = reader.size();
    if (!source.isValid() || source.width() > maxSourceSide || source.height() > maxSourceSide)
        return {};
    if (size.isValid() && !size.isEmpty()) {
        const QSize scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < source.width())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ImageCache::load(const QUrl &url, const QList<HttpRequest::Header> &headers, QSize size, QObject *context,
                      Done done)
{
    const QString key = keyOf(url, size);
    if (const QImage *image = m_images.object(key)) {
        done(*image);
        return;
    }
    if (m_failed.contains(key) || !url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        done(QImage());
        return;
    }
    auto it = m_jobs.find(key);
    if (it == m_jobs.end()) {
        HttpRequest request = HttpRequest::get(url);
        request.headers = headers;
        request.connectTimeoutMs = connectTimeoutMs;
        request.transferTimeoutMs = connectTimeoutMs;
        request.deadlineMs = deadlineMs;
        request.maxBodyBytes = maxDownloadBytes;
        it = m_jobs.insert(key, Job{key, request, size, {}, nullptr, false});
        m_queue.append(key);
    }
    it->waiters.append(Waiter{context, std::move(done)});
    connect(context, &QObject::destroyed, this, [this, key] { dropWaiter(key, nullptr); });
    pump();
}

void ImageCache::dropWaiter(const QString &key, QObject *)
{
    auto it = m_jobs.find(key);
    if (it == m_jobs.end())
        return;
    it->waiters.removeIf([](const Waiter &w) { return w.context.isNull(); });
    if (!it->waiters.isEmpty() || it->decoding)
        return;
    // Nobody waits any more: a waiting load is forgotten, a download under way is aborted.
    if (it->call) {
        delete it->call;
        --m_running;
    } else {
        m_queue.removeOne(key);
    }
    m_jobs.erase(it);
    pump();
}

void ImageCache::pump()
{
    while (m_running < maxRunning && !m_queue.isEmpty()) {
        const QString key = m_queue.takeFirst();
        auto it = m_jobs.find(key);
        if (it != m_jobs.end())
            start(*it);
    }
}

void ImageCache::start(Job &job)
{
    ++m_running;
    job.call = new QObject(this);
    const QString key = job.key;
    const QSize size = job.size;
    HttpClient::send(job.request, job.call, [this, key, size](const HttpResult &result) {
        auto it = m_jobs.find(key);
        if (it == m_jobs.end())
            return;
        it->call->deleteLater();
        it->call = nullptr;
        --m_running;
        pump();
        if (!result.ok()) {
            finish(key, QImage());
            return;
        }
        it->decoding = true;
        const QByteArray bytes = result.body;
        QPointer<ImageCache> self(this);
        m_decoders->start([self, key, size, bytes] {
            QImage image = decode(bytes, size);
            if (self)
                QMetaObject::invokeMethod(self, [self, key, image] { self->finish(key, image); }, Qt::QueuedConnection);
        });
    });
}

void ImageCache::finish(const QString &key, const QImage &image)
{
    if (image.isNull())
        m_failed.insert(key, new bool(true));
    else
        m_images.insert(key, new QImage(image), qMax<qint64>(1, image.sizeInBytes()));
    const Job job = m_jobs.take(key);
    for (const Waiter &w : job.waiters) {
        if (w.context && w.done)
            w.done(image);
    }
}
