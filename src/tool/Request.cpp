/*
 * Builds and sends the backend's multipart calls. build joins the base address and path, then
 * appends the caller's fields followed by uid, timestamp and sign, and sets the language header,
 * the time-outs and a 1 MiB body limit. postWithSession sends that request through HttpClient and
 * reduces the result to a JSON object or nothing.
 */
#include "tool/Request.h"

#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "tool/HttpClient.h"
#include "tool/Sealing.h"

#include <QDateTime>
#include <QTimer>

bool Request::hasBackend()
{
    return !BuildSettings::instance().backendUrl.isEmpty();
}

QByteArray Request::acceptLanguage()
{
    return Global::instance().countryCode == QStringLiteral("CN") ? "zh-CN" : "en-US";
}

QString Request::timestampOf(qint64 nowMs)
{
    // The first ten digits of the millisecond count are the Unix seconds: 1700000000123 gives
    // "1700000000".
    return QString::number(nowMs).left(10);
}

QString Request::signOf(const QString &uid, const QString &timestamp)
{
    return aesEncode(BuildSettings::instance().signPrefix + uid + timestamp);
}

HttpRequest Request::build(const QString &path, const Params &params, qint64 nowMs)
{
    QString base = BuildSettings::instance().backendUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // uid stays empty here, so the sign covers only the prefix and the timestamp.
    const QString uid;
    const QString timestamp = timestampOf(nowMs);
    QList<HttpRequest::Part> parts;
    for (const auto &[name, value] : params)
        parts.append({name, value.toUtf8(), {}, {}});
    parts.append({QStringLiteral("uid"), uid.toUtf8(), {}, {}});
    parts.append({QStringLiteral("timestamp"), timestamp.toUtf8(), {}, {}});
    parts.append({QStringLiteral("sign"), signOf(uid, timestamp).toUtf8(), {}, {}});
    HttpRequest request = HttpRequest::post(QUrl(base + path));
    request.withHeader("accept-language", acceptLanguage())
        .withTimeouts(connectTimeoutMs, receiveTimeoutMs)
        .withMaxBody(1024 * 1024)
        .withMultipart(parts);
    return request;
}

HttpCall Request::postWithSession(const QString &path, const Params &params, QObject *context, Done done)
{
    if (!hasBackend()) {
        // Even without a backend, done runs later through the event loop, and only while context
        // lives; the returned call is empty.
        QTimer::singleShot(0, context, [done] { done(std::nullopt); });
        return {};
    }
    return HttpClient::send(build(path, params, QDateTime::currentMSecsSinceEpoch()), context,
                            [done](const HttpResult &result) {
                                // Any failed result, or a body that is not a JSON object, reaches
                                // done as nullopt.
                                const std::optional<QJsonDocument> json = result.ok() ? result.json() : std::nullopt;
                                done(json && json->isObject() ? std::optional<QJsonObject>(json->object())
                                                              : std::nullopt);
                            });
}
