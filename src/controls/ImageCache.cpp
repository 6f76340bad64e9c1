/*
 * Fetches network images, decodes them at the size they are shown at, and keeps them in a memory
 * cache and, when setDiskCache has set a folder, in files too. load answers at once from memory or
 * the failed list; otherwise it joins or creates one Job per url-and-size key and queues it. pump
 * starts queued jobs while fewer than maxRunning run: start tries the disk on a worker and falls
 * back to fetch, and fetch downloads and decodes on a worker. finish stores the result and calls
 * each live waiter. m_jobs, m_queue and m_running are touched only on the UI thread, and the
 * workers share only the Disk, whose total is guarded by its mutex.
 */
#include "controls/ImageCache.h"

#include "controls/PictureReader.h"
#include "tool/HttpClient.h"
#include "tool/HttpResult.h"
#include "tool/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>

namespace {

// Images are fetched with short time limits: a picture that is slow only leaves its
// placeholder up.
constexpr int connectTimeoutMs = 10000;
// Limit for a whole image request, handed to the request's deadlineMs in load.
constexpr int deadlineMs = 30000;
// Maximum cost of m_failed; each failed key costs 1 by default, so at most 1024 keys are
// remembered and the oldest go first.
constexpr int failedRemembered = 1024;

} // namespace

// The disk layer: one file per url, named by its SHA-1. total is the folder's byte count, set by
// trim and raised by write, read and changed only under mutex.
struct ImageCache::Disk {
    QString folder;
    qint64 maxBytes = 0;
    QMutex mutex;
    qint64 total = 0;

    QString pathOf(const QUrl &url) const
    {
        // The name comes from the url alone, not the size, so one stored download serves every
        // display size; the hex digest is always 40 plain characters.
        return folder + u'/'
            + QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
    }

    // The bytes of a picture kept before (marked as used now), or nothing.
    QByteArray read(const QUrl &url)
    {
        QFile file(pathOf(url));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Reads one byte past the limit so an oversized file can be told apart: 16 MiB + 1 bytes
        // read means the file is rejected.
        const QByteArray bytes = file.read(ImageCache::maxDownloadBytes + 1);
        // The new modification time moves the file to the newest end of trim's time order, so
        // recently read pictures are removed last.
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        return bytes.size() <= ImageCache::maxDownloadBytes ? bytes : QByteArray();
    }

    void write(const QUrl &url, const QByteArray &bytes)
    {
        // A picture larger than the whole disk limit is never stored.
        if (bytes.isEmpty() || bytes.size() > maxBytes)
            return;
        // QSaveFile writes to a temporary file and renames it on commit, so read never finds a
        // half-written picture.
        QSaveFile file(pathOf(url));
        if (!PrivateFiles::openForWriting(file) || file.write(bytes) != bytes.size() || !file.commit())
            return;
        // Only the count is locked; the file itself is written outside the lock.
        QMutexLocker lock(&mutex);
        total += bytes.size();
        if (total > maxBytes)
            trim();
    }

    // Counts the folder, and removes the pictures used longest ago while over the limit
    // (down to nine tenths of it, so that not every write trims). Called with the lock held.
    void trim()
    {
        // QDir::Time lists newest first; Reversed puts the oldest first, so the removal loop below
        // starts with the pictures used longest ago.
        QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
        total = 0;
        for (const QFileInfo &f : std::as_const(files))
            total += f.size();
        for (const QFileInfo &f : std::as_const(files)) {
            // The target is computed with integer division first: a 64 MiB limit (67108864) gives
            // 6710886 × 9 = 60397974 bytes.
            if (total <= maxBytes / 10 * 9)
                break;
            // A file that cannot be removed leaves total unchanged, and the loop moves on to the
            // next one.
            if (QFile::remove(f.absoluteFilePath()))
                total -= f.size();
        }
    }
};

// Created on the first call and kept until the program exits.
ImageCache &ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache()
    : m_decoders(new QThreadPool(this))
{
    // Two threads run every decode, disk read and trim, so this work never takes over the whole
    // pool.
    m_decoders->setMaxThreadCount(2);
    // Costs are image bytes (see finish), so this limit is in bytes.
    m_images.setMaxCost(defaultMaxBytes);
    m_failed.setMaxCost(failedRemembered);
}

QString ImageCache::keyOf(const QUrl &url, QSize size)
{
    // The size comes first, so the same url at 200x300 and at 400x600 gives two entries with keys
    // starting "200x300 " and "400x600 ".
    return QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + url.toString(QUrl::FullyEncoded);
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
    // Only the memory caches are emptied; the disk files and the running jobs stay.
    m_images.clear();
    m_failed.clear();
}

void ImageCache::setDiskCache(const QString &folder, qint64 maxBytes)
{
    // Any unusable folder or limit turns the disk off. Jobs already started keep the Disk they
    // copied.
    if (folder.isEmpty() || maxBytes <= 0 || !PrivateFiles::makeFolder(folder)) {
        m_disk.reset();
        return;
    }
    auto disk = std::make_shared<Disk>();
    disk->folder = folder;
    disk->maxBytes = maxBytes;
    // Counted (and trimmed) on a worker: the start of the program never waits for it.
    m_decoders->start([disk] {
        QMutexLocker lock(&disk->mutex);
        disk->trim();
    });
    m_disk = std::move(disk);
}

qint64 ImageCache::diskBytes() const
{
    if (!m_disk)
        return 0;
    QMutexLocker lock(&m_disk->mutex);
    return m_disk->total;
}

QImage ImageCache::cached(const QUrl &url, QSize size) const
{
    const QImage *image = m_images.object(keyOf(url, size));
    return image ? *image : QImage();
}

QImage ImageCache::decode(const QByteArray &bytes, QSize size)
{
    // Limits in qint64: 8192 × 8192 = 67,108,864 pixels and × 4 = 268,435,456 decoded bytes, which
    // would not fit in an int.
    const qint64 side = maxSourceSide;
    const QImage image = PictureReader::readBytes(bytes, size, PictureReader::Fit::Cover,
                                                  {.maxPixels = side * side, .maxDecodedBytes = side * side * 4,
                                                   .maxSide = maxSourceSide})
                             .image;
    if (image.isNull())
        return {};
    // Every non-null result comes out in this one pixel format, whatever the source format.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ImageCache::load(const QUrl &url, const QList<HttpRequest::Header> &headers, QSize size, QObject *context,
                      Done done)
{
    const QString key = keyOf(url, size);
    // A memory hit calls done synchronously, before load returns.
    if (const QImage *image = m_images.object(key)) {
        done(*image);
        return;
    }
    // Remembered failures, invalid urls and schemes other than http or https also answer
    // synchronously with a null image, and nothing is queued.
    if (m_failed.contains(key) || !url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        done(QImage());
        return;
    }
    // One job per key: a second load of the same url at the same size only adds a waiter and
    // shares the one download.
    auto it = m_jobs.find(key);
    if (it == m_jobs.end()) {
        HttpRequest request = HttpRequest::get(url);
        request.headers = headers;
        request.connectTimeoutMs = connectTimeoutMs;
        // The transfer timeout uses the same 10 seconds as the connect timeout.
        request.transferTimeoutMs = connectTimeoutMs;
        request.deadlineMs = deadlineMs;
        request.maxBodyBytes = maxDownloadBytes;
        // A new job starts with no waiters, no call and decoding off; its waiter is added just
        // below.
        it = m_jobs.insert(key, Job{key, request, size, {}, nullptr, false});
        m_queue.append(key);
    }
    it->waiters.append(Waiter{context, std::move(done)});
    // When any waiting context is destroyed, dropWaiter removes every waiter whose context is
    // gone.
    connect(context, &QObject::destroyed, this, [this, key] { dropWaiter(key, nullptr); });
    // May start this job at once if fewer than maxRunning are running.
    pump();
}

void ImageCache::dropWaiter(const QString &key, QObject *)
{
    auto it = m_jobs.find(key);
    if (it == m_jobs.end())
        return;
    // Prunes all dead contexts, not only the one just destroyed.
    it->waiters.removeIf([](const Waiter &w) { return w.context.isNull(); });
    // A job still decoding is kept even with no waiters; its result still reaches the cache
    // through finish.
    if (!it->waiters.isEmpty() || it->decoding)
        return;
    // Nobody waits any more: a waiting load is forgotten, a download under way is aborted.
    if (it->call) {
        // Deleting the call object aborts the download and frees its running slot.
        delete it->call;
        --m_running;
    } else {
        // Not started yet: it is only taken out of the queue.
        m_queue.removeOne(key);
    }
    m_jobs.erase(it);
    pump();
}

void ImageCache::pump()
{
    // The queue is first in, first out; a key whose job was already erased is skipped.
    while (m_running < maxRunning && !m_queue.isEmpty()) {
        const QString key = m_queue.takeFirst();
        auto it = m_jobs.find(key);
        if (it != m_jobs.end())
            start(*it);
    }
}

void ImageCache::start(Job &job)
{
    // A disk read also holds a running slot, so disk reads and downloads together stay within
    // maxRunning.
    ++m_running;
    // The call object is made here for both paths; fetch passes it to HttpClient::send as the
    // request's context.
    job.call = new QObject(this);
    const QString key = job.key;
    const QSize size = job.size;
    const QUrl url = job.request.url;
    // A copy of the pointer, so a later setDiskCache does not change the disk this job uses.
    const std::shared_ptr<Disk> disk = m_disk;
    if (disk) {
        // Kept on disk: read and decoded on a worker; the network only when it is not there.
        job.decoding = true;
        QPointer<ImageCache> self(this);
        QPointer<QObject> call(job.call);
        m_decoders->start([self, call, key, size, url, disk] {
            const QByteArray bytes = disk->read(url);
            const QImage image = bytes.isEmpty() ? QImage() : decode(bytes, size);
            if (!self)
                return;
            // Queued back to the UI thread, the only thread that touches m_jobs.
            QMetaObject::invokeMethod(self, [self, call, key, image] {
                auto it = self->m_jobs.find(key);
                if (it == self->m_jobs.end())
                    return;
                it->decoding = false;
                // Disk hit: the running slot is freed and the job finishes without the network.
                if (!image.isNull()) {
                    it->call->deleteLater();
                    it->call = nullptr;
                    --self->m_running;
                    self->pump();
                    self->finish(key, image);
                    return;
                }
                // Disk miss: with no live waiter left, dropWaiter (decoding is now off) deletes
                // the call, frees the slot and erases the job.
                it->waiters.removeIf([](const Waiter &w) { return w.context.isNull(); });
                if (it->waiters.isEmpty() || !call) {
                    self->dropWaiter(key, nullptr);
                    return;
                }
                // Otherwise the download reuses the same call object and running slot.
                self->fetch(*it);
            }, Qt::QueuedConnection);
        });
        return;
    }
    fetch(job);
}

void ImageCache::fetch(Job &job)
{
    const QString key = job.key;
    const QSize size = job.size;
    const QUrl url = job.request.url;
    const std::shared_ptr<Disk> disk = m_disk;
    HttpClient::send(job.request, job.call, [this, key, size, url, disk](const HttpResult &result) {
        auto it = m_jobs.find(key);
        if (it == m_jobs.end())
            return;
        // The slot is freed before decoding, so the next queued download can start while this one
        // decodes.
        it->call->deleteLater();
        it->call = nullptr;
        --m_running;
        pump();
        // Any failed result goes to finish as a null image, which marks the key as failed.
        if (!result.ok()) {
            finish(key, QImage());
            return;
        }
        // Keeps dropWaiter from erasing the job while the worker decodes.
        it->decoding = true;
        const QByteArray bytes = result.body;
        QPointer<ImageCache> self(this);
        m_decoders->start([self, key, size, bytes, url, disk] {
            QImage image = decode(bytes, size);
            // Only bytes that decoded are stored, so the disk holds only readable pictures; write
            // runs on the worker and takes the disk mutex itself.
            if (disk && !image.isNull())
                disk->write(url, bytes);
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
    // The job is taken out before any callback runs, so a callback that calls load again finds no
    // job for this key.
    const Job job = m_jobs.take(key);
    for (const Waiter &w : job.waiters) {
        // Waiters whose context died are skipped; each remaining one is called once.
        if (w.context && w.done)
            w.done(image);
    }
}
