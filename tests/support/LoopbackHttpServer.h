#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 and a free port for test programs: per-path handlers or
// static bodies, files with Range support, a path that never answers, and a record of every
// request. Runs on the thread that creates it (the test's event loop must spin, e.g. in
// QSignalSpy::wait or QTRY_*). Unregistered paths answer 404.
class LoopbackHttpServer final : public QObject {
    Q_OBJECT

public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Request {
        QByteArray method;
        QString path;          // decoded path, without the query
        QUrlQuery query;
        QList<Header> headers; // as received, names as sent
        QByteArray body;

        // First value of a header, name compared case-insensitively; empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    struct Response {
        int status = 200;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body;
        QList<Header> headers;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 at a free port; false when that failed.
    bool start();
    quint16 port() const;
    // http://127.0.0.1:<port><path>
    QUrl url(const QString &path) const;

    // Routes for an exact path; a later call for the same path replaces the route, also while
    // the server runs (to change a body at runtime).
    void setHandler(const QString &path, Handler handler);
    void setBody(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = "text/plain; charset=utf-8", int status = 200);
    // Serves a file with Range requests (206 / 416) and Accept-Ranges.
    void serveFile(const QString &path, const QString &filePath,
                   const QByteArray &contentType = "application/octet-stream");
    // Serves every file under dirPath below urlPrefix (e.g. "/hls/" -> dir), with ranges.
    void serveDirectory(const QString &urlPrefix, const QString &dirPath);
    // Accepts the request and never answers; the connection stays open until the server goes.
    void setSilent(const QString &path);
    // Answers status (200 unless given) announcing a body of announcedLength bytes, sends only
    // firstBytes of it, then falls silent like setSilent.
    void setStalling(const QString &path, const QByteArray &firstBytes, qint64 announcedLength,
                     int status = 200);
    // Answers status with head as the start of a body that has no announced length, then sends
    // chunk every intervalMs (0: as fast as the client reads) until the client goes or
    // limitBytes have been sent in all, when the connection closes. A trickle or an endless
    // reply of a hostile server.
    void setStreaming(const QString &path, int status, const QByteArray &contentType, const QByteArray &head,
                      const QByteArray &chunk, int intervalMs, qint64 limitBytes);
    // Connections of silent and stalled requests the client still holds open (a cancelled or
    // abandoned request closes its own).
    int openSilentConnections() const;
    void removeRoute(const QString &path);

    // A file as the answer to a GET or HEAD: whole (200), the byte range the request's Range
    // header asks for (206), 416 for a range beyond its end, 404 when it cannot be read.
    static Response fileResponse(const Request &request, const QString &filePath,
                                 const QByteArray &contentType);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const LoopbackHttpServer::Request &request);

private:
    struct Route {
        enum Kind { Handle, Static, File, Silent, Stall, Stream } kind = Static;
        Handler handler;
        Response response;
        QString filePath;
        QByteArray contentType;
        qint64 announcedLength = 0;
        QByteArray chunk;
        int intervalMs = 0;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    // Parses one complete request from the front of buffer, or nothing yet.
    std::optional<Request> takeRequest(QByteArray &buffer, bool *keepAlive);
    std::optional<Route> routeFor(const QString &path) const;
    void answer(QTcpSocket *socket, const Request &request, bool keepAlive);
    static void send(QTcpSocket *socket, const Response &response, bool headOnly, bool keepAlive);

    QTcpServer *m_server = nullptr;
    QHash<QString, Route> m_routes;
    QHash<QString, QString> m_directories;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_silent;
    QList<Request> m_requests;
};
