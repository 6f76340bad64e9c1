/*
 * Collects each guide address in turn, downloading the remote ones, then parses them all on one
 * worker thread and hands the merged guide to the callback on the context's thread. One shared Job
 * carries the state through every step: the addresses, the files ready to read with their
 * addresses, the failures so far, and the temporary folder the downloads land in. next() advances
 * by index until the list ends, then readAll() starts the worker. Each step first checks that the
 * context still exists.
 */
#include "core/GuideLoader.h"

#include "tool/HttpClient.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Shared by every callback of one load, so it lives until the last of them lets it go.
struct Job {
    QStringList addresses;
    qint64 now = 0;
    QPointer<QObject> context;
    GuideLoader::Done done;
    std::shared_ptr<QTemporaryDir> folder = std::make_shared<QTemporaryDir>();
    QStringList files;        // what to read: downloaded or local files, in address order
    QStringList names;        // the address of each file, for the failures
    QStringList failures;
};

bool isRemote(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QString describe(const HttpResult &result)
{
    switch (result.kind) {
    case HttpResult::Kind::Status: return u"HTTP status %1"_s.arg(result.status);
    case HttpResult::Kind::TimedOut: return u"timed out"_s;
    // The only cancel in this file comes from the size limit, so a cancelled download is reported
    // as too large.
    case HttpResult::Kind::Cancelled: return u"larger than %1 bytes"_s.arg(GuideLoader::maxGuideBytes);
    case HttpResult::Kind::WriteFailed: return u"could not be saved"_s;
    default: return result.detail.isEmpty() ? u"unreachable"_s : result.detail;
    }
}

void readAll(const std::shared_ptr<Job> &job)
{
    if (!job->context)
        return;
    // The reading owns the temporary folder until it ends; the result goes back to the
    // context's thread.
    QThread *worker = QThread::create([job] {
        auto guide = std::make_shared<XmltvGuide>();
        const XmltvGuide::Window window = XmltvGuide::windowAround(job->now);
        // Download failures gathered earlier come first, followed by read failures in address
        // order.
        QStringList failures = job->failures;
        for (qsizetype i = 0; i < job->files.size(); ++i) {
            QFile file(job->files.at(i));
            QString error;
            if (!file.open(QIODevice::ReadOnly))
                failures.append(job->names.at(i) + u": "_s + file.errorString());
            else if (!guide->read(file, window, &error))
                failures.append(job->names.at(i) + u": "_s + error);
        }
        // Dropping the job's folder handle after reading lets the temporary folder and its
        // downloads go before the result is sent.
        job->folder.reset();
        QMetaObject::invokeMethod(
            job->context.data(),
            [job, guide = std::shared_ptr<const XmltvGuide>(guide), failures] {
                if (job->done)
                    job->done({guide, failures});
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once its work has finished.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
}

void next(const std::shared_ptr<Job> &job, qsizetype index)
{
    if (!job->context)
        return;
    if (index >= job->addresses.size()) {
        readAll(job);
        return;
    }
    const QString address = job->addresses.at(index);
    if (!isRemote(address)) {
        const QUrl url(address);
        job->files.append(url.isLocalFile() ? url.toLocalFile() : address);
        job->names.append(address);
        next(job, index + 1);
        return;
    }
    if (!job->folder->isValid()) {
        job->failures.append(address + u": no temporary folder"_s);
        next(job, index + 1);
        return;
    }
    // The address index in the file name gives each download its own file.
    const QString path = job->folder->filePath(u"guide-%1"_s.arg(index));
    const auto call = std::make_shared<HttpCall>();
    HttpRequest request = HttpRequest::get(QUrl(address)).withDeadline(GuideLoader::downloadDeadlineMs);
    *call = HttpClient::download(
        request, path, job->context.data(),
        [call](qint64 received, qint64) {
            // The progress callback holds the call, so it can cancel it once more than
            // maxGuideBytes have arrived.
            if (received > GuideLoader::maxGuideBytes)
                call->cancel();
        },
        [job, index, address, path](const HttpResult &result) {
            if (result.ok()) {
                job->files.append(path);
                job->names.append(address);
            } else {
                job->failures.append(address + u": "_s + describe(result));
            }
            // Whether the download succeeds or fails, the chain goes on with the next address, so
            // one bad guide never stops the rest.
            next(job, index + 1);
        });
}

} // namespace

void GuideLoader::load(const QStringList &addresses, qint64 now, QObject *context, Done done)
{
    auto job = std::make_shared<Job>();
    job->addresses = addresses;
    job->now = now;
    job->context = context;
    job->done = std::move(done);
    // Queued, so the first step, and hence done, never runs inside load() itself.
    QMetaObject::invokeMethod(context, [job] { next(job, 0); }, Qt::QueuedConnection);
}
