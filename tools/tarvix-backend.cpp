// tarvix-backend --port N --releases FILE [--listen ADDRESS] [--key-file FILE] [--max-per-peer N]
//                [--head-timeout SECONDS]
// Answers Tarvix's daily update check: POST /api/v1/tarvix/check_update with a multipart body
// of "platform", "version", "uid", "timestamp" and "sign". The sign is the sealed text of the
// signature prefix, the uid and the time stamp, under the program's key and IV; a stamp more
// than 5 minutes from this machine's clock is refused. The releases file is a JSON object keyed
// by platform: {"Linux": {"version": 120, "url": "https://...", "forced": false}}; it is read
// again when it changes. Every refusal is a JSON reply {"succeed": 0, "error_desc": ...}.
// One line per call on standard output: time, peer, what was asked and the outcome (never the
// sign). One client cannot hold it: a request head must be complete within 10 s of the
// connection or of the previous answer, one address keeps at most 16 connections, and a call
// asking to close its connection is answered and closed. Exit status: 1 when it cannot start,
// 2 usage.

#include "core/FormFields.h"
#include "core/UpdateAnswer.h"
#include "tool/BuildSettings.h"
#include "tool/PackageInfo.h"

#include <QtHttpServer/QAbstractHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 maxBodyBytes = 1024 * 1024;
constexpr qint64 maxHeadBytes = 16 * 1024;
// What a refused upload may still send before the connection is closed, so that its client
// reads the refusal instead of a reset.
constexpr qint64 maxDrainBytes = 64 * 1024 * 1024;
constexpr int maxConnections = 512;
constexpr int idleMs = 30000;

// What one peer address may hold, and how long a request head may take to arrive; options.
struct Limits {
    int perPeer = 16;
    int headMs = 10000;
};
Limits g_limits;
const QString checkPath = u"/api/v1/tarvix/check_update"_s;

void logLine(const QString &peer, const QString &what)
{
    const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + u' ' + peer + u' ' + what + u'\n';
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

using UpdateAnswer::loggable;
using UpdateAnswer::refusal;
using UpdateAnswer::Release;

// The releases file, read again when its time or size changes; a broken new version keeps
// the last good one.
class Releases final {
public:
    explicit Releases(QString path)
        : m_path(std::move(path))
    {
    }

    // False (with why) when the file cannot be read as a releases object.
    bool load(QString *why)
    {
        const QFileInfo info(m_path);
        QFile file(m_path);
        if (!info.isFile() || info.size() > maxBodyBytes || !file.open(QIODevice::ReadOnly)) {
            *why = u"cannot read %1 (a regular file of at most 1 MiB)"_s.arg(m_path);
            return false;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (!doc.isObject()) {
            *why = u"%1 is not a JSON object: %2"_s.arg(m_path, error.errorString());
            return false;
        }
        QHash<QString, Release> releases;
        const QJsonObject root = doc.object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QJsonObject o = it.value().toObject();
            const QJsonValue version = o.value(u"version"_s);
            const QString url = o.value(u"url"_s).toString();
            const QJsonValue forced = o.value(u"forced"_s);
            if (!version.isDouble() || version.toDouble() != double(version.toInteger()) || version.toInteger() < 0
                || !(url.startsWith(u"https://"_s) || url.startsWith(u"http://"_s))
                || !(forced.isUndefined() || forced.isBool())) {
                *why = u"%1: \"%2\" needs a whole \"version\", an http(s) \"url\" and an optional boolean \"forced\""_s
                           .arg(m_path, it.key());
                return false;
            }
            releases.insert(it.key(), {version.toInteger(), url, forced.toBool()});
        }
        m_releases = releases;
        m_stamp = stampOf(info);
        return true;
    }

    std::optional<Release> forPlatform(const QString &platform)
    {
        QFileInfo info(m_path);
        if (stampOf(info) != m_stamp) {
            QString why;
            if (!load(&why)) {
                m_stamp = stampOf(info);
                logLine(u"-"_s, u"releases not reloaded: "_s + why);
            }
        }
        const auto it = m_releases.constFind(platform);
        return it == m_releases.cend() ? std::nullopt : std::optional<Release>(*it);
    }

private:
    static QString stampOf(const QFileInfo &info)
    {
        return QString::number(info.lastModified().toMSecsSinceEpoch()) + u'/' + QString::number(info.size());
    }

    QString m_path;
    QString m_stamp;
    QHash<QString, Release> m_releases;
};

class Backend;

// Watches one connection before Qt's parser sees its bytes: refuses what is not HTTP, a head
// over 16 KiB, two different lengths, a body over 1 MiB (announced or sent) and a head not
// complete in time, and closes a connection idle for 30 s. Lives as a child of its socket.
class Gate final : public QObject {
    Q_OBJECT
public:
    Gate(QTcpSocket *socket, Backend *backend);
    // The request on this connection has been answered; the next head is awaited.
    void requestDone();

private:
    void onReadyRead();
    // False when the head read so far is refused.
    bool readHead();
    void refuse(QByteArray status, const QString &why, qint64 drain);
    void drain();

    QTcpSocket *m_socket;
    Backend *m_backend;
    QTimer m_idle;
    // Runs from the connection (or the last answer) until the head is complete: a head that
    // trickles in keeps the idle timer going, but not this one.
    QTimer m_headDeadline;
    QByteArray m_head;
    bool m_headComplete = false;
    qint64 m_pending = 0;
    qint64 m_drainLeft = -1;
};

class Backend final : public QAbstractHttpServer {
public:
    Backend(Releases *releases)
        : m_releases(releases)
    {
    }

    void log(const QTcpSocket *socket, const QString &what) const
    {
        logLine(socket ? socket->peerAddress().toString() : u"-"_s, what);
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        respond(request, socket);
        if (closeAfter(request)) {
            // Qt's parser hears nothing more; what was written still goes out before the close.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            socket->disconnectFromHost();
        } else if (auto *gate = socket->findChild<Gate *>(QString(), Qt::FindDirectChildrenOnly)) {
            gate->requestDone();
        }
        return true;
    }

    void respond(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        const QString path = request.url().path();
        const QString what = u"%1 %2"_s.arg(request.method() == QHttpServerRequest::Method::Post ? u"POST"_s : u"other"_s,
                                            loggable(path));
        if (path != checkPath) {
            answer(request, socket, QHttpServerResponder::StatusCode::NotFound, refusal(u"Not found"_s), what + u" 404"_s);
            return;
        }
        if (request.method() != QHttpServerRequest::Method::Post) {
            answer(request, socket, QHttpServerResponder::StatusCode::MethodNotAllowed,
                   refusal(u"Method not allowed"_s), what + u" 405"_s);
            return;
        }
        const bool chinese = request.value("accept-language").toLower().startsWith("zh");
        QString outcome;
        const QByteArray reply = check(request, chinese, &outcome);
        answer(request, socket, QHttpServerResponder::StatusCode::Ok, reply, what + u" 200 "_s + outcome);
    }

    // "Connection: close": the client is done once answered.
    static bool closeAfter(const QHttpServerRequest &request)
    {
        const QList<QByteArray> tokens = request.value("connection").toLower().split(',');
        return std::any_of(tokens.begin(), tokens.end(), [](const QByteArray &t) { return t.trimmed() == "close"; });
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    QByteArray check(const QHttpServerRequest &request, bool chinese, QString *outcome)
    {
        const UpdateAnswer::Answer answer = UpdateAnswer::answer(
            FormFields::read(request.value("content-type"), request.body()), QDateTime::currentSecsSinceEpoch(),
            chinese, [this](const QString &platform) { return m_releases->forPlatform(platform); });
        *outcome = answer.outcome;
        return QJsonDocument(answer.reply).toJson(QJsonDocument::Compact);
    }

    void answer(const QHttpServerRequest &request, QTcpSocket *socket, QHttpServerResponder::StatusCode status,
                const QByteArray &body, const QString &what)
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(status);
        responder.writeHeader("Content-Type", "application/json; charset=utf-8");
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        responder.writeBody(body);
        log(socket, what);
    }

    Releases *m_releases;
};

Gate::Gate(QTcpSocket *socket, Backend *backend)
    : QObject(socket)
    , m_socket(socket)
    , m_backend(backend)
{
    // Connected before Qt's parser sees the socket, so this runs first on every read.
    connect(socket, &QTcpSocket::readyRead, this, &Gate::onReadyRead);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        m_socket->abort();
        m_socket->deleteLater();
    });
    m_idle.start();
    m_headDeadline.setSingleShot(true);
    m_headDeadline.setInterval(g_limits.headMs);
    connect(&m_headDeadline, &QTimer::timeout, this, [this] {
        // A connection that has not begun a request is closed without a word, as an idle
        // kept-alive one is; a head begun and not finished is told why.
        if (m_head.isEmpty()) {
            disconnect(m_socket, &QTcpSocket::readyRead, m_backend, nullptr);
            m_socket->disconnectFromHost();
            return;
        }
        refuse("408 Request Timeout", u"refused: request head not complete in time"_s, 0);
    });
    m_headDeadline.start();
}

void Gate::requestDone()
{
    m_pending = 0;
    m_head.clear();
    m_headComplete = false;
    if (m_drainLeft < 0)
        m_headDeadline.start();
}

void Gate::onReadyRead()
{
    m_idle.start();
    if (m_drainLeft >= 0) {
        drain();
        return;
    }
    if (!m_headComplete && !readHead())
        return;
    m_pending += m_socket->bytesAvailable();
    if (m_pending > maxBodyBytes + maxHeadBytes)
        refuse("413 Payload Too Large", u"refused: body over 1 MiB"_s, maxDrainBytes);
}

bool Gate::readHead()
{
    // What is unread now is what arrived since the last read: Qt's parser has taken the rest.
    m_head += m_socket->peek(qMin(m_socket->bytesAvailable(), maxHeadBytes - m_head.size()));
    static const QRegularExpression requestLine(u"^[A-Z]{1,16} [^ ]{1,8000} HTTP/1\\.[01]$"_s);
    const qsizetype lineEnd = m_head.indexOf("\r\n");
    if (lineEnd >= 0 && !requestLine.match(QString::fromLatin1(m_head.left(lineEnd))).hasMatch()) {
        refuse("400 Bad Request", u"refused: not an HTTP request"_s, 0);
        return false;
    }
    const qsizetype headEnd = m_head.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_head.size() < maxHeadBytes)
            return true;
        refuse("431 Request Header Fields Too Large", u"refused: head over 16 KiB"_s, 0);
        return false;
    }
    m_headComplete = true;
    m_headDeadline.stop();
    static const QRegularExpression length(u"\\r\\ncontent-length:[ \\t]*([^\\r]*)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression chunked(u"\\r\\ntransfer-encoding:[^\\r]*chunked"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(m_head.left(headEnd + 2));
    // Two lengths that differ leave the body's end to whoever reads them: refused.
    QSet<QString> lengths;
    for (auto it = length.globalMatch(text); it.hasNext();)
        lengths.insert(it.next().captured(1).trimmed());
    if (lengths.size() > 1) {
        refuse("400 Bad Request", u"refused: conflicting Content-Length headers"_s, 0);
        return false;
    }
    const qint64 announced = lengths.isEmpty() ? 0 : lengths.begin()->toLongLong();
    if (announced > maxBodyBytes) {
        refuse("413 Payload Too Large", u"refused: body over 1 MiB"_s, qMin(maxDrainBytes, announced + headEnd + 4));
        return false;
    }
    if (chunked.match(text).hasMatch()) {
        refuse("411 Length Required", u"refused: body without a length"_s, maxHeadBytes);
        return false;
    }
    return true;
}

void Gate::refuse(QByteArray status, const QString &why, qint64 drain)
{
    // Qt's parser hears nothing more of this connection; the refusal is the last answer on it.
    disconnect(m_socket, &QTcpSocket::readyRead, m_backend, nullptr);
    const QByteArray body = refusal(why.mid(why.indexOf(u':') + 2));
    m_socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    m_backend->log(m_socket, QString::fromLatin1(status.left(3)) + u' ' + why);
    m_headDeadline.stop();
    m_drainLeft = drain;
    this->drain();
}

void Gate::drain()
{
    // Read in bounded steps and forget; what is already buffered counts too.
    while (m_drainLeft > 0 && m_socket->bytesAvailable() > 0)
        m_drainLeft -= m_socket->skip(qMin<qint64>(m_socket->bytesAvailable(), 1 << 20));
    if (m_drainLeft <= 0)
        m_socket->disconnectFromHost();
}

// Hands each new connection to Qt's server with a gate in front of it. Over the limit of open
// connections, or of those from one address, a newcomer is told so and closed.
class GatedTcpServer final : public QTcpServer {
public:
    void setBackend(Backend *backend) { m_backend = backend; }

    QTcpSocket *nextPendingConnection() override
    {
        while (QTcpSocket *socket = QTcpServer::nextPendingConnection()) {
            const QHostAddress peer = socket->peerAddress();
            int &fromPeer = m_perPeer[peer];
            if (m_open >= maxConnections || fromPeer >= g_limits.perPeer) {
                if (fromPeer == 0)
                    m_perPeer.remove(peer);
                turnAway(socket, m_open >= maxConnections ? u"too many connections"_s
                                                          : u"too many connections from this address"_s);
                continue;
            }
            ++m_open;
            ++fromPeer;
            connect(socket, &QObject::destroyed, this, [this, peer] {
                --m_open;
                if (--m_perPeer[peer] <= 0)
                    m_perPeer.remove(peer);
            });
            new Gate(socket, m_backend);
            return socket;
        }
        return nullptr;
    }

private:
    void turnAway(QTcpSocket *socket, const QString &why)
    {
        const QByteArray body = refusal(u"Busy"_s);
        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_backend->log(socket, u"503 refused: "_s + why);
    }

    Backend *m_backend = nullptr;
    int m_open = 0;
    QHash<QHostAddress, int> m_perPeer;
};

int usage(std::FILE *to, int status)
{
    std::fputs("usage: tarvix-backend --port N --releases FILE [--listen ADDRESS] [--key-file FILE]\n"
               "                      [--max-per-peer N] [--head-timeout SECONDS]\n"
               "Answers Tarvix's update check at POST /api/v1/tarvix/check_update.\n"
               "  --listen        address to listen on (default 127.0.0.1)\n"
               "  --key-file      lines key=..., iv=..., prefix=... replacing the built-in sealing key,\n"
               "                  IV and signature prefix (those of the program's build by default)\n"
               "  --max-per-peer  connections one address may hold at once (default 16; behind a\n"
               "                  reverse proxy, the proxy is that one address)\n"
               "  --head-timeout  seconds a request head may take to arrive (default 10)\n"
               "  --version       print the version\n",
               to);
    return status;
}

// Reads key=, iv= and prefix= lines; false (with why) when the file or a value is unusable.
bool readKeyFile(const QString &path, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 4096) {
        *why = u"cannot read the key file %1"_s.arg(path);
        return false;
    }
    auto &settings = BuildSettings::instance();
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (name == u"key"_s)
            settings.aesKey = value;
        else if (name == u"iv"_s)
            settings.aesIv = value;
        else if (name == u"prefix"_s)
            settings.signPrefix = value;
    }
    if (settings.aesKey.toUtf8().size() != 16 || settings.aesIv.toUtf8().size() != 16) {
        *why = u"the key and the IV must be 16 bytes each"_s;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString releasesPath;
    QString keyFile;
    QHostAddress listen(QHostAddress::LocalHost);
    int port = -1;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == u"-h"_s || arg == u"--help"_s)
            return usage(stdout, 0);
        if (arg == u"--version"_s)
            return printVersion("tarvix-backend");
        if (i + 1 >= args.size())
            return usage(stderr, 2);
        const QString value = args.at(++i);
        bool ok = true;
        if (arg == u"--port"_s)
            port = value.toInt(&ok);
        else if (arg == u"--releases"_s)
            releasesPath = value;
        else if (arg == u"--listen"_s)
            ok = listen.setAddress(value);
        else if (arg == u"--key-file"_s)
            keyFile = value;
        else if (arg == u"--max-per-peer"_s) {
            g_limits.perPeer = value.toInt(&ok);
            ok = ok && g_limits.perPeer > 0 && g_limits.perPeer <= maxConnections;
        } else if (arg == u"--head-timeout"_s) {
            const int seconds = value.toInt(&ok);
            ok = ok && seconds > 0 && seconds <= idleMs / 1000;
            g_limits.headMs = seconds * 1000;
        } else
            ok = false;
        if (!ok)
            return usage(stderr, 2);
    }
    if (port < 0 || port > 65535 || releasesPath.isEmpty())
        return usage(stderr, 2);

    QString why;
    if (!keyFile.isEmpty() && !readKeyFile(keyFile, &why)) {
        std::fprintf(stderr, "tarvix-backend: %s\n", qPrintable(why));
        return 1;
    }
    Releases releases(releasesPath);
    if (!releases.load(&why)) {
        std::fprintf(stderr, "tarvix-backend: %s\n", qPrintable(why));
        return 1;
    }
    Backend backend(&releases);
    auto *server = new GatedTcpServer;
    server->setParent(&backend);
    server->setBackend(&backend);
    if (!server->listen(listen, quint16(port))) {
        std::fprintf(stderr, "tarvix-backend: cannot listen on %s port %d: %s\n", qPrintable(listen.toString()), port,
                     qPrintable(server->errorString()));
        return 1;
    }
    backend.bind(server);
    // The chosen port (useful with --port 0), for whoever started the backend.
    logLine(u"-"_s, u"listening on %1 port %2"_s.arg(listen.toString()).arg(server->serverPort()));
    return app.exec();
}

#include "tarvix-backend.moc"
