/*
 * Gives the UI thread one lazily made QNetworkAccessManager and a text GET on it. getText sets a
 * transfer timeout and a redirect policy that refuses https to http, hands the result to done
 * through a connection bound to context, and lets the reply delete itself once finished.
 */
#include "tool/Http.h"

#include <QNetworkRequest>
#include <QPointer>

namespace Http {

QNetworkAccessManager &manager()
{
    static QNetworkAccessManager *m = new QNetworkAccessManager;
    return *m;
}

void getText(const QString &url, QObject *context, std::function<void(std::optional<QString>)> done)
{
    const QUrl address(url);
    if (!address.isValid() || address.scheme().isEmpty()) {
        // An address without a scheme sends nothing; done is still queued on context, so it never
        // runs inside getText.
        QMetaObject::invokeMethod(context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager().get(request);
    // deleteLater only acts on a later turn, so the delivery handler connected next can still read
    // the reply.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    const auto delivery = QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Any status other than 200, such as 204, gives nullopt even without a network error.
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            done(std::nullopt);
            return;
        }
        done(QString::fromUtf8(reply->readAll()));
    });
    // A context going away cancels the request; its half-destroyed self must not hear of it.
    QObject::connect(context, &QObject::destroyed, reply, [reply, delivery] {
        QObject::disconnect(delivery);
        reply->abort();
    });
}

} // namespace Http
