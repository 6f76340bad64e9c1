#include "tool/HttpJob.h"

#include "tool/PrivateFiles.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// The reply carries an HTTP status the server chose (4xx, 5xx, a redirect not followed), as
// opposed to a transfer that broke after the status line.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError || error == QNetworkReply::InsecureRedirectError
        || error == QNetworkReply::TooManyRedirectsError;
}

HttpResult::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProtocolUnknownError:
        return HttpResult::Kind::Unreachable;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpResult::Kind::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpResult::Kind::Tls;
    default:
        return HttpResult::Kind::Unreadable;
    }
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == b.scheme().toLower() && a.host().toLower() == b.host().toLower()
        && a.port(defaultPort) == b.port(defaultPort);
}

// The network layer turns a request into GET on any redirect but 307 and 308 (HEAD stays HEAD).
bool redirectKeepsMethod(const QByteArray &method, int status)
{
    const QByteArray m = method.toUpper();
    return status == 307 || status == 308 || m == "GET" || m == "HEAD" || m == "POST";
}

} // namespace

HttpJob::HttpJob(const HttpRequest &request, QObject *context, HttpClient::Handler done)
    : m_request(request)
    , m_context(context)
    , m_done(std::move(done))
{
    Q_ASSERT(context);
    m_connectTimer.setSingleShot(true);
    m_transferTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &HttpJob::timeOut);
    connect(&m_transferTimer, &QTimer::timeout, this, &HttpJob::timeOut);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &HttpJob::timeOut);
    connect(context, &QObject::destroyed, this, &HttpJob::abandon);
}

HttpJob::~HttpJob()
{
    stopReply();
}

void HttpJob::saveTo(const QString &filePath, HttpClient::Progress progress)
{
    m_filePath = filePath;
    m_progress = std::move(progress);
}

void HttpJob::start()
{
    const QUrl address = m_request.address();
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        HttpResult result;
        result.kind = HttpResult::Kind::Unreachable;
        result.detail = QStringLiteral("not an http(s) address");
        deliverLater(result);
        return;
    }
    if (!m_filePath.isEmpty()) {
        m_file = std::make_unique<QSaveFile>(m_filePath);
        if (!PrivateFiles::openForWriting(*m_file)) {
            HttpResult result;
            result.kind = HttpResult::Kind::WriteFailed;
            result.detail = m_file->errorString();
            m_file.reset();
            deliverLater(result);
            return;
        }
    }

    QNetworkRequest request(address);
    // Each redirect is judged by onRedirected before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_at = address;
    for (const auto &[name, value] : m_request.headers)
        request.setRawHeader(name, value);
    const HttpRequest::Encoded body = m_request.encodedBody();
    if (!body.contentType.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, body.contentType);

    auto &manager = HttpClient::manager();
    const QByteArray method = m_request.method.toUpper();
    if (method == "GET" && body.data.isEmpty())
        m_reply = manager.get(request);
    else if (method == "HEAD")
        m_reply = manager.head(request);
    else
        m_reply = manager.sendCustomRequest(request, m_request.method, body.data);
    // A download waits for the disk instead of piling up in memory when the network is faster.
    if (!m_filePath.isEmpty())
        m_reply->setReadBufferSize(downloadBufferBytes);

    connect(m_reply, &QNetworkReply::requestSent, &m_connectTimer, &QTimer::stop);
    connect(m_reply, &QNetworkReply::metaDataChanged, &m_connectTimer, &QTimer::stop);
    // Bytes on their way mean the connection is up, also before a long body has gone out.
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent) {
        if (sent > 0)
            m_connectTimer.stop();
        onActivity();
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpJob::onActivity);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpJob::onReadyRead);
    connect(m_reply, &QNetworkReply::redirected, this, &HttpJob::onRedirected);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpJob::onMetaData);
    connect(m_reply, &QNetworkReply::finished, this, &HttpJob::onFinished);
    if (m_progress) {
        // Only the total is taken from here: the network layer holds back reports that follow
        // one another within 100 ms, so the last bytes before a pause would go unreported.
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
            if (total > 0)
                m_total = total;
        });
    }
    if (m_request.connectTimeoutMs > 0)
        m_connectTimer.start(m_request.connectTimeoutMs);
    if (m_request.transferTimeoutMs > 0)
        m_transferTimer.start(m_request.transferTimeoutMs);
    const int deadline = m_request.deadlineMs >= 0 ? m_request.deadlineMs
                         : m_filePath.isEmpty()    ? HttpRequest::defaultDeadlineMs
                                                   : 0;
    if (deadline > 0)
        m_deadlineTimer.start(deadline);
}

void HttpJob::onRedirected(const QUrl &to)
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool downgrade = m_at.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    // A login or token goes to the origin it was given for, and nowhere else.
    const bool leaksLogin = m_request.carriesLogin() && !sameOrigin(m_at, to);
    if (downgrade || leaksLogin || !redirectKeepsMethod(m_request.method, status)) {
        m_refusedRedirect = status > 0 ? status : 302;
        abortLater();   // the reply waits for redirectAllowed() until then
        return;
    }
    m_at = to;
    m_body.clear();
    emit m_reply->redirectAllowed();
}

void HttpJob::refuseBody()
{
    m_tooLarge = true;
    m_body.clear();
    m_body.squeeze();
    abortLater();
}

void HttpJob::abortLater()
{
    // Not from inside one of the reply's own signals: on the next turn, when it is still
    // running. It then finishes at once and is reported from onFinished.
    QMetaObject::invokeMethod(this, [this] {
        if (m_reply)
            m_reply->abort();
    }, Qt::QueuedConnection);
}

void HttpJob::onActivity()
{
    if (m_request.transferTimeoutMs > 0)
        m_transferTimer.start(m_request.transferTimeoutMs);
}

void HttpJob::onReadyRead()
{
    onActivity();
    m_connectTimer.stop();
    if (m_tooLarge) {
        m_reply->skip(m_reply->bytesAvailable());   // refused: nothing more is kept
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_file && isSuccess(status)) {
        saveAvailable();
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    if (m_request.maxBodyBytes > 0 && m_body.size() + bytes.size() > m_request.maxBodyBytes) {
        refuseBody();
        return;
    }
    m_body += bytes;
}

void HttpJob::saveAvailable()
{
    if (m_writeFailed)
        return;
    // Through one buffer kept for the whole download: no allocation for each piece.
    if (m_piece.isEmpty())
        m_piece.resize(downloadPieceBytes);
    qint64 got = 0;
    while ((got = m_reply->read(m_piece.data(), m_piece.size())) > 0) {
        if (m_file->write(m_piece.constData(), got) != got) {
            // The disk is full or gone: stop reading, report it as it is.
            m_writeFailed = true;
            m_reply->abort();
            return;
        }
        m_received += got;
    }
    if (m_progress)
        m_progress(m_received, m_total);
}

void HttpJob::onMetaData()
{
    const int status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    // A redirect is followed: its headers are not the answer.
    if (status <= 0 || (status >= 300 && status < 400))
        return;
    m_connectTimer.stop();
    const bool kept = !m_file || !isSuccess(status);
    bool announced = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    // A redirect or a retry starts the count again.
    m_received = 0;
    m_total = announced && length > 0 ? length : -1;
    if (kept && announced && m_request.maxBodyBytes > 0 && length > m_request.maxBodyBytes) {
        refuseBody();
        return;
    }
    if (kept && announced && length > m_body.capacity())
        m_body.reserve(length);   // one block of the announced size instead of doublings
    if (!m_request.headersOnly)
        return;
    HttpResult result;
    result.kind = isSuccess(status) ? HttpResult::Kind::Done : HttpResult::Kind::Status;
    result.status = status;
    result.headers = m_reply->rawHeaderPairs();
    // The reply may still be reporting this status as an error after this signal: abort it
    // on a later turn, not from inside its own signal.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    QMetaObject::invokeMethod(reply, [reply] {
        reply->abort();
        reply->deleteLater();
    }, Qt::QueuedConnection);
    stopReply();
    deliver(result);
}

void HttpJob::onFinished()
{
    m_connectTimer.stop();
    m_transferTimer.stop();
    m_deadlineTimer.stop();
    if (m_reply && m_reply->isReadable() && m_reply->bytesAvailable() > 0 && !m_writeFailed && !m_tooLarge)
        onReadyRead();
    HttpResult result = resultOfReply();
    if (result.kind == HttpResult::Kind::Done && m_file && !m_file->commit()) {
        result.kind = HttpResult::Kind::WriteFailed;
        result.detail = m_file->errorString();
    }
    stopReply();
    deliver(result);
}

HttpResult HttpJob::resultOfReply() const
{
    HttpResult result;
    if (!m_reply)
        return result;
    result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.headers = m_reply->rawHeaderPairs();
    result.body = m_body;
    result.detail = m_reply->errorString();
    const auto error = m_reply->error();
    if (m_writeFailed) {
        result.kind = HttpResult::Kind::WriteFailed;
        result.detail = m_file ? m_file->errorString() : QString();
    } else if (m_tooLarge) {
        result.kind = HttpResult::Kind::TooLarge;
        result.body.clear();
        result.detail = QStringLiteral("reply larger than %1 bytes").arg(m_request.maxBodyBytes);
    } else if (m_refusedRedirect > 0) {
        result.kind = HttpResult::Kind::Status;
        result.status = m_refusedRedirect;
        result.body.clear();
        result.detail = QStringLiteral("redirect to %1 not followed").arg(m_reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    } else if (m_timedOut) {
        result.kind = HttpResult::Kind::TimedOut;
    } else if (result.status > 0 && (error == QNetworkReply::NoError || isStatusError(error))) {
        result.kind = isSuccess(result.status) && error == QNetworkReply::NoError ? HttpResult::Kind::Done
                                                                                  : HttpResult::Kind::Status;
    } else if (error == QNetworkReply::NoError) {
        result.kind = HttpResult::Kind::Unreadable;
    } else {
        result.kind = kindOf(error);
    }
    return result;
}

void HttpJob::timeOut()
{
    if (!m_reply)
        return;
    m_timedOut = true;
    m_reply->abort();   // finishes at once: the time-out is reported from onFinished
}

void HttpJob::cancel()
{
    if (!m_running)
        return;
    HttpResult result;
    result.kind = HttpResult::Kind::Cancelled;
    stopReply();
    deliverLater(result);
}

void HttpJob::abandon()
{
    m_running = false;
    stopReply();
    m_context = nullptr;
    m_done = {};
    m_progress = {};
    deleteLater();
}

void HttpJob::stopReply()
{
    m_connectTimer.stop();
    m_transferTimer.stop();
    m_deadlineTimer.stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    // An uncommitted download leaves no file behind.
    if (m_file) {
        if (m_file->isOpen())
            m_file->cancelWriting();
        m_file.reset();
    }
}

void HttpJob::deliverLater(HttpResult result)
{
    m_running = false;
    QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
}

void HttpJob::deliver(const HttpResult &result)
{
    m_running = false;
    const auto done = std::move(m_done);
    m_done = {};
    m_progress = {};
    deleteLater();
    if (done && m_context)
        done(result);
}
