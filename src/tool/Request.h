#pragma once

#include "tool/HttpCall.h"
#include "tool/HttpRequest.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The frame of every call to the maker's backend: the base address, the "accept-language"
// header, 10 s time-outs, and the "uid", "timestamp" and "sign" fields after the call's own,
// all sent as one multipart form. UI thread only.
class Request final {
public:
    // Field names and values, sent in this sequence.
    using Params = QList<std::pair<QString, QString>>;
    // The reply's JSON object, or nothing on any failure (no connection, a time-out, a status
    // other than 2xx, a body that is not a JSON object, or a build without a backend).
    using Done = std::function<void(const std::optional<QJsonObject> &reply)>;

    static constexpr int connectTimeoutMs = 10000;
    static constexpr int receiveTimeoutMs = 10000;

    // Posts to the base address joined with path; done runs once, later, unless context is
    // destroyed first.
    static HttpCall postWithSession(const QString &path, const Params &params, QObject *context, Done done);

    // Whether the build has a backend to call.
    static bool hasBackend();
    // The request postWithSession sends at nowMs (Unix time in milliseconds).
    static HttpRequest build(const QString &path, const Params &params, qint64 nowMs);
    // "zh-CN" when the language resolved to Chinese, else "en-US".
    static QByteArray acceptLanguage();
    // The first 10 characters of the decimal milliseconds.
    static QString timestampOf(qint64 nowMs);
    // The sealed signature prefix, uid and timestamp.
    static QString signOf(const QString &uid, const QString &timestamp);

    Request() = delete;
};
