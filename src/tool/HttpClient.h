#pragma once

#include "tool/HttpCall.h"
#include "tool/HttpRequest.h"
#include "tool/HttpResult.h"

#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The program's one HTTP client, on one QNetworkAccessManager of the UI thread. TLS is
// verified (no certificate errors are ignored). Redirects are followed, except from https to
// http, to another origin (scheme, host, port) when the request carries a login or token
// (HttpRequest::carriesLogin), and where following would turn the method into GET (a 301, 302
// or 303 on a method other than GET, HEAD or POST): those end as Status with the 3xx status.
// Every reply body is bounded (HttpRequest::maxBodyBytes) and every request has an overall
// deadline besides its time-outs on silence (HttpRequest::deadlineMs). UI thread only.
//
// Every request has a context object. Its handler runs exactly once on the UI thread, on a
// later turn of the event loop than the call, with the outcome; except that once the context
// is destroyed the request is aborted and nothing is reported, so nothing of a closed screen
// runs (the handler and what it captured are released at that point).
class HttpClient final {
public:
    using Handler = std::function<void(const HttpResult &)>;
    using Progress = std::function<void(qint64 received, qint64 total)>; // total -1: unknown

    static HttpCall send(const HttpRequest &request, QObject *context, Handler done);

    // Saves the body of a 2xx reply to filePath. The bytes go to a temporary file beside it,
    // which replaces filePath only when the whole body arrived; on any failure or cancel no
    // file is left and filePath is untouched. The result's body is empty then, except for a
    // non-2xx reply, whose body is kept in the result and not written.
    static HttpCall download(const HttpRequest &request, const QString &filePath, QObject *context,
                             Progress progress, Handler done);

    HttpClient() = delete;

private:
    // The one network stack every request of the program goes through.
    friend class HttpJob;
    static QNetworkAccessManager &manager();
};
