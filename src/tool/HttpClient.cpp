/*
 * Each request gets a new HttpJob, which deletes itself after delivering; the returned HttpCall
 * only watches it.
 */
#include "tool/HttpClient.h"

#include "tool/HttpJob.h"

#include <QNetworkAccessManager>

QNetworkAccessManager &HttpClient::manager()
{
    static QNetworkAccessManager *m = [] {
        auto *manager = new QNetworkAccessManager;
        // Manager-wide, https to http is refused; HttpJob also sets a per-request policy that
        // judges each redirect itself.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return manager;
    }();
    return *m;
}

HttpCall HttpClient::send(const HttpRequest &request, QObject *context, Handler done)
{
    auto *job = new HttpJob(request, context, std::move(done));
    job->start();
    return HttpCall(job);
}

HttpCall HttpClient::download(const HttpRequest &request, const QString &filePath, QObject *context,
                              Progress progress, Handler done)
{
    auto *job = new HttpJob(request, context, std::move(done));
    // saveTo must come before start, which opens the target file only when a path is already set.
    job->saveTo(filePath, std::move(progress));
    job->start();
    return HttpCall(job);
}
