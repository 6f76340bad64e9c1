/*
 * Accepts connections on the loopback address and buffers each socket's bytes until a full request
 * arrives. It then records the request and answers by the route for its path. Exact routes in
 * m_routes win; otherwise the longest matching directory prefix maps the path to a file. Silent,
 * stalled and streaming routes drop the socket's buffer in m_buffers, so later bytes are ignored,
 * and keep the socket in m_silent, where the destructor aborts any still alive. Ordinary responses
 * go through send(), which writes the status line, the route's headers, a content type and a
 * length unless one was given.
 */
#include "LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Gives the text after the status code in the status line; any code not listed gets the word
// Status.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// Scans the headers in order and returns the first match, so a repeated header yields its earliest
// value.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Unlike header(), this tells an absent header apart from one sent with an empty value.
bool LoopbackHttpServer::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(), [&](const Header &h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

// Silent, stalled and streaming sockets would otherwise stay connected; QPointer skips those
// already deleted after their client disconnected.
LoopbackHttpServer::~LoopbackHttpServer()
{
    for (const QPointer<QTcpSocket> &s : std::as_const(m_silent)) {
        if (s)
            s->abort();
    }
}

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system pick a free port; calling start again while already listening keeps
    // the same port.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::setHandler(const QString &path, Handler handler)
{
    Route r;
    r.kind = Route::Handle;
    r.handler = std::move(handler);
    // insert replaces any earlier route for the same path, whatever kind it was.
    m_routes.insert(path, r);
}

void LoopbackHttpServer::setBody(const QString &path, const QByteArray &body,
                                 const QByteArray &contentType, int status)
{
    Route r;
    r.kind = Route::Static;
    r.response = Response{status, contentType, body, {}};
    m_routes.insert(path, r);
}

void LoopbackHttpServer::serveFile(const QString &path, const QString &filePath,
                                   const QByteArray &contentType)
{
    Route r;
    r.kind = Route::File;
    r.filePath = filePath;
    r.contentType = contentType;
    m_routes.insert(path, r);
}

void LoopbackHttpServer::serveDirectory(const QString &urlPrefix, const QString &dirPath)
{
    // A trailing slash is added so that "/hls" cannot match "/hlsx/..."; routeFor strips this
    // prefix to get the path relative to the directory.
    m_directories.insert(urlPrefix.endsWith(u'/') ? urlPrefix : urlPrefix + u'/', dirPath);
}

void LoopbackHttpServer::setSilent(const QString &path)
{
    Route r;
    r.kind = Route::Silent;
    m_routes.insert(path, r);
}

void LoopbackHttpServer::setStalling(const QString &path, const QByteArray &firstBytes,
                                     qint64 announcedLength, int status)
{
    Route r;
    r.kind = Route::Stall;
    r.response.status = status;
    // The body holds only the bytes actually written; announcedLength is what the Content-Length
    // header claims.
    r.response.body = firstBytes;
    r.announcedLength = announcedLength;
    m_routes.insert(path, r);
}

void LoopbackHttpServer::setStreaming(const QString &path, int status, const QByteArray &contentType,
                                      const QByteArray &head, const QByteArray &chunk, int intervalMs,
                                      qint64 limitBytes)
{
    Route r;
    r.kind = Route::Stream;
    r.response.status = status;
    r.response.contentType = contentType;
    r.response.body = head;
    r.chunk = chunk;
    r.intervalMs = intervalMs;
    // announcedLength is reused here as the byte limit, counting the head together with the
    // chunks.
    r.announcedLength = limitBytes;
    m_routes.insert(path, r);
}

int LoopbackHttpServer::openSilentConnections() const
{
    // Counts only sockets that are still alive and connected; entries are never removed from
    // m_silent, so closed ones stay in the list but are skipped.
    return int(std::count_if(m_silent.cbegin(), m_silent.cend(), [](const QPointer<QTcpSocket> &s) {
        return s && s->state() == QAbstractSocket::ConnectedState;
    }));
}

void LoopbackHttpServer::removeRoute(const QString &path)
{
    m_routes.remove(path);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests) {
        if (r.path == path)
            out << r;
    }
    return out;
}

void LoopbackHttpServer::onNewConnection()
{
    // Takes every pending connection, since one newConnection signal can cover several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Uses deleteLater because the socket is still emitting this signal.
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    // A silent, stalled or streaming socket has no buffer, so whatever it sends later is dropped.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Loops because one read may hold several pipelined requests; a partial one stays in the
    // buffer until the next read.
    for (;;) {
        bool keepAlive = true;
        const std::optional<Request> request = takeRequest(buffer, &keepAlive);
        if (!request)
            return;
        m_requests << *request;
        emit requestReceived(*request);
        answer(socket, *request, keepAlive);
        // answer() may have closed the socket or removed its entry from m_buffers, which would
        // leave the buffer reference dangling.
        if (!m_buffers.contains(socket) || socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

std::optional<LoopbackHttpServer::Request> LoopbackHttpServer::takeRequest(QByteArray &buffer,
                                                                          bool *keepAlive)
{
    // Nothing is consumed until the blank line that ends the head has arrived.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting on \n and trimming each line also drops the \r of CRLF line endings.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const QByteArray version = requestLine.value(2);
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers << Header{name, value};
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // Waits for the whole body: with a head ending at 100 and a Content-Length of 10, 114 bytes
    // are needed.
    if (buffer.size() < headEnd + 4 + contentLength)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, contentLength);
    // Removes exactly this request, leaving any next pipelined one at the front of the buffer.
    buffer.remove(0, headEnd + 4 + contentLength);

    const QUrl url = QUrl::fromEncoded(target);
    request.path = url.path();
    request.query = QUrlQuery(url);
    const QByteArray connection = request.header("connection").toLower();
    *keepAlive = version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
    return request;
}

std::optional<LoopbackHttpServer::Route> LoopbackHttpServer::routeFor(const QString &path) const
{
    // An exact route wins over any directory prefix.
    if (const auto it = m_routes.constFind(path); it != m_routes.cend())
        return *it;
    QString bestPrefix;
    for (auto it = m_directories.cbegin(); it != m_directories.cend(); ++it) {
        // The longest prefix wins: with "/a/" and "/a/b/" both served, "/a/b/c.ts" uses "/a/b/".
        if (path.startsWith(it.key()) && it.key().size() > bestPrefix.size())
            bestPrefix = it.key();
    }
    if (bestPrefix.isEmpty())
        return std::nullopt;
    const QString relative = path.mid(bestPrefix.size());
    // Any ".." in the remainder, even inside a file name, gives no route and so a 404.
    if (relative.contains(QLatin1String("..")))
        return std::nullopt;
    const QString filePath = QDir(m_directories.value(bestPrefix)).filePath(relative);
    // Missing files and directories get no route, hence a 404.
    if (!QFileInfo(filePath).isFile())
        return std::nullopt;
    Route r;
    r.kind = Route::File;
    r.filePath = filePath;
    // Playlist and segment types are fixed by their extension; other files take the MIME
    // database's guess.
    r.contentType = filePath.endsWith(QLatin1String(".m3u8"))
        ? QByteArray("application/vnd.apple.mpegurl")
        : filePath.endsWith(QLatin1String(".ts"))
        ? QByteArray("video/mp2t")
        : QMimeDatabase().mimeTypeForFile(filePath).name().toUtf8();
    return r;
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const Request &request, bool keepAlive)
{
    // HEAD gets the same headers as GET but no body.
    const bool headOnly = request.method == "HEAD";
    const std::optional<Route> route = routeFor(request.path);
    if (!route) {
        send(socket, Response{404, "text/plain", "not found", {}}, headOnly, keepAlive);
        return;
    }
    switch (route->kind) {
    case Route::Handle:
        send(socket, route->handler(request), headOnly, keepAlive);
        break;
    case Route::Static:
        send(socket, route->response, headOnly, keepAlive);
        break;
    case Route::File:
        send(socket, fileResponse(request, route->filePath, route->contentType), headOnly,
             keepAlive);
        break;
    case Route::Silent:
        // Keep the connection, stop reading from it, never answer.
        m_buffers.remove(socket);
        m_silent << socket;
        break;
    case Route::Stall:
        // Writes a raw head with its own reason phrase; announcing more bytes than the body holds
        // leaves the client waiting for the rest.
        socket->write("HTTP/1.1 " + QByteArray::number(route->response.status)
                      + " Stalling\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                      + QByteArray::number(route->announcedLength) + "\r\n\r\n" + route->response.body);
        m_buffers.remove(socket);
        m_silent << socket;
        break;
    case Route::Stream: {
        socket->write("HTTP/1.1 " + QByteArray::number(route->response.status) + " Streaming\r\nContent-Type: "
                      + route->response.contentType + "\r\nConnection: close\r\n\r\n" + route->response.body);
        m_buffers.remove(socket);
        m_silent << socket;
        // The timer is a child of the socket, so it goes away when the socket is deleted.
        auto *timer = new QTimer(socket);
        // Shared so that every timeout for this socket sees the bytes sent so far, starting with
        // the head.
        auto sent = std::make_shared<qint64>(route->response.body.size());
        const QByteArray chunk = route->chunk;
        const qint64 limit = route->announcedLength;
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, chunk, limit] {
            // Keep at most a few chunks queued: the pace is the client's.
            if (socket->bytesToWrite() > 4 * chunk.size() + 65536)
                return;
            // The limit is checked before writing, so the total can pass it by up to one chunk: a
            // 10-byte head, 100-byte chunks and a limit of 150 send 210 bytes.
            if (*sent >= limit) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(chunk);
            *sent += chunk.size();
        });
        // An interval of 0 fires on every pass of the event loop, paced only by the queue check
        // above.
        timer->start(route->intervalMs);
        break;
    }
    }
}

LoopbackHttpServer::Response LoopbackHttpServer::fileResponse(const Request &request,
                                                              const QString &filePath,
                                                              const QByteArray &contentType)
{
    // A file that cannot be opened is answered with 404, the same as a path with no route.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Response{404, "text/plain", "not found", {}};
    const qint64 size = file.size();
    Response response{200, contentType, {}, {{"Accept-Ranges", "bytes"}}};
    // Only a single range of the form bytes=first-last, with either number possibly empty, is
    // honoured; any other Range value, or none, gets the whole file with 200.
    static const QRegularExpression rangeRe(QStringLiteral(R"(^bytes=(\d*)-(\d*)$)"));
    const QRegularExpressionMatch m =
        rangeRe.match(QString::fromLatin1(request.header("range")).trimmed());
    if (!m.hasMatch()) {
        // A HEAD leaves the body empty and states the file size itself; otherwise send() would
        // announce a length of 0.
        if (request.method != "HEAD")
            response.body = file.readAll();
        else
            response.headers << Header{"Content-Length", QByteArray::number(size)};
        return response;
    }
    qint64 first = 0;
    qint64 last = size - 1;
    // A suffix range: bytes=-500 of a 1200-byte file gives 700 to 1199; a suffix longer than the
    // file starts at 0.
    if (m.captured(1).isEmpty()) {
        first = std::max<qint64>(0, size - m.captured(2).toLongLong());
    } else {
        first = m.captured(1).toLongLong();
        // An end past the file is clipped to its last byte: bytes=100-5000 of 1200 bytes gives 100
        // to 1199.
        if (!m.captured(2).isEmpty())
            last = std::min(last, m.captured(2).toLongLong());
    }
    // A start at or past the end, or after the last byte, gets 416 with the size in Content-Range;
    // bytes=- also lands here, because it starts at the file size.
    if (first >= size || first > last) {
        return Response{416, "text/plain", {},
                        {{"Content-Range", "bytes */" + QByteArray::number(size)}}};
    }
    file.seek(first);
    // A HEAD with a range still reads the bytes, so send() derives Content-Length from them and
    // then leaves them out.
    response.status = 206;
    // The range is inclusive, so bytes=0-0 reads one byte.
    response.body = file.read(last - first + 1);
    response.headers << Header{"Content-Range", "bytes " + QByteArray::number(first) + '-'
                                                    + QByteArray::number(last) + '/'
                                                    + QByteArray::number(size)};
    return response;
}

void LoopbackHttpServer::send(QTcpSocket *socket, const Response &response, bool headOnly,
                              bool keepAlive)
{
    // Every response claims HTTP/1.1, whatever version the request used.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const Header &h : response.headers) {
        head += h.first + ": " + h.second + "\r\n";
        // A Content-Length among the response headers suppresses the computed one.
        hasLength |= h.first.compare("content-length", Qt::CaseInsensitive) == 0;
    }
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    if (!hasLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    if (!headOnly)
        socket->write(response.body);
    // disconnectFromHost waits until the queued bytes are written before closing.
    if (!keepAlive)
        socket->disconnectFromHost();
}
