#include "support/LoopbackHttpServer.h"
#include "tool/HttpClient.h"

#include <QDir>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HttpRequest)
Q_DECLARE_METATYPE(HttpResult::Kind)

namespace {

// A self-signed certificate for 127.0.0.1 that no trust store holds.
constexpr char untrustedCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUNooCKeW49I72rrt+23nu6pylCHAwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjEyMTkxNFoYDzIxMjYxMTIy
MTIxOTE0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQXGB+wehp3If3WNl6kzXs1OBsmD6TxJOcULDEpAmbsfynyTVu3mQtH
m/8nrFTilys1xbfkij4CuVdMVFD4ieROo2QwYjAdBgNVHQ4EFgQUeB2A3ofBoQyV
pjipbxvmxBWyocIwHwYDVR0jBBgwFoAUeB2A3ofBoQyVpjipbxvmxBWyocIwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCWvAGkIXYIElqho2UB+U+Y0BrO/XJifzMvVfXCF3GJsgIhAMzN+H5zJsupgeUL
ndN11D/DHLQM1KEQjgIuLbgN2KCf
-----END CERTIFICATE-----
)";
constexpr char untrustedKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgzxOebbaPMYD4YVMG
4EJhw13/Km7QUuXS39SZ2o2s/N+hRANCAAQXGB+wehp3If3WNl6kzXs1OBsmD6Tx
JOcULDEpAmbsfynyTVu3mQtHm/8nrFTilys1xbfkij4CuVdMVFD4ieRO
-----END PRIVATE KEY-----
)";

// Records the outcomes a handler receives.
struct Outcomes {
    QList<HttpResult> results;
    HttpClient::Handler handler()
    {
        return [this](const HttpResult &r) { results << r; };
    }
};

// Holds a running request and cancels it from its destructor, as a screen that owns its
// request would: a report must not reach the half-destroyed object.
class Owner final : public QObject {
public:
    ~Owner() override { call.cancel(); }
    HttpCall call;
};

} // namespace

// The HTTP client against loopback peers: each kind of outcome, bodies as they go on the
// wire, cancel and context lifetimes, downloads.
class HttpTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void bodiesOnTheWire_data();
    void bodiesOnTheWire();
    void cancelReportsCancelledOnce();
    void destroyedContextHearsNothing();
    void downloadWritesTheFileWithProgress();
    void failedDownloadsLeaveNoFile_data();
    void failedDownloadsLeaveNoFile();
    void bodiesAreBounded_data();
    void bodiesAreBounded();
    void deadlineEndsATrickle();
    void redirects_data();
    void redirects();

private:
    HttpResult run(const HttpRequest &request);

    LoopbackHttpServer m_server;
    QSslServer m_tls;
    QTcpServer m_garbage;
    quint16 m_closedPort = 0;
};

void HttpTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.setBody(u"/ok"_s, "hello");
    m_server.setBody(u"/echo"_s, "ok");
    m_server.setBody(u"/missing"_s, "no such list", "text/plain", 404);
    m_server.setHandler(u"/moved"_s, [](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response{302, {}, {}, {{"Location", "/ok"}}};
    });
    m_server.setSilent(u"/silent"_s);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(untrustedCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(untrustedKey), QSsl::Ec));
    QVERIFY(!tls.privateKey().isNull());
    m_tls.setSslConfiguration(tls);
    QVERIFY(m_tls.listen(QHostAddress::LocalHost));

    // A peer that answers every connection with something that is not HTTP, then hangs up.
    QVERIFY(m_garbage.listen(QHostAddress::LocalHost));
    connect(&m_garbage, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_garbage.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("SSH-2.0-not-a-web-server\r\n\r\n");
                s->disconnectFromHost();
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });

    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_closedPort = probe.serverPort();
    probe.close();
}

HttpResult HttpTest::run(const HttpRequest &request)
{
    QObject context;
    Outcomes got;
    HttpClient::send(request, &context, got.handler());
    // Reported on a later turn of the event loop, never from inside send().
    if (!got.results.isEmpty())
        return {};
    [&] { QTRY_COMPARE_WITH_TIMEOUT(got.results.size(), 1, 10000); }();
    QTest::qWait(50);
    return got.results.size() == 1 ? got.results.first() : HttpResult{};
}

void HttpTest::outcomes_data()
{
    QTest::addColumn<QString>("address");   // %1 loopback server, %2 TLS, %3 closed, %4 garbage
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<int>("transferMs");
    QTest::addColumn<HttpResult::Kind>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    using K = HttpResult::Kind;
    const QString local = u"http://127.0.0.1:%1"_s;
    QTest::addRow("200 done") << local + u"/ok"_s << 5000 << 5000 << K::Done << 200 << QByteArray("hello");
    QTest::addRow("redirect followed") << local + u"/moved"_s << 5000 << 5000 << K::Done << 200 << QByteArray("hello");
    QTest::addRow("404 keeps its body")
        << local + u"/missing"_s << 5000 << 5000 << K::Status << 404 << QByteArray("no such list");
    QTest::addRow("refused port") << u"http://127.0.0.1:%3/"_s << 5000 << 5000 << K::Unreachable << 0 << QByteArray();
    QTest::addRow("silent server, transfer time-out")
        << local + u"/silent"_s << 5000 << 300 << K::TimedOut << 0 << QByteArray();
    // The plain server never answers a TLS hello: the connection never comes up, and only the
    // connect time-out (the transfer one is off) ends the wait.
    QTest::addRow("no handshake, connect time-out")
        << u"https://127.0.0.1:%1/silent"_s << 300 << 0 << K::TimedOut << 0 << QByteArray();
    QTest::addRow("untrusted certificate") << u"https://127.0.0.1:%2/"_s << 5000 << 5000 << K::Tls << 0 << QByteArray();
    QTest::addRow("not an HTTP reply") << u"http://127.0.0.1:%4/"_s << 5000 << 5000 << K::Unreadable << 0 << QByteArray();
    QTest::addRow("not an http address") << u"file:///etc/hostname"_s << 5000 << 5000 << K::Unreachable << 0 << QByteArray();
    QTest::addRow("no address at all") << u"not a url"_s << 5000 << 5000 << K::Unreachable << 0 << QByteArray();
}

// Each way a request can end is told apart, exactly once, with the reply's status and body.
void HttpTest::outcomes()
{
    QFETCH(QString, address);
    QFETCH(int, connectMs);
    QFETCH(int, transferMs);
    QFETCH(HttpResult::Kind, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const QString url = QString(address)
                            .replace(u"%1"_s, QString::number(m_server.port()))
                            .replace(u"%2"_s, QString::number(m_tls.serverPort()))
                            .replace(u"%3"_s, QString::number(m_closedPort))
                            .replace(u"%4"_s, QString::number(m_garbage.serverPort()));
    const HttpResult r = run(HttpRequest::get(QUrl(url)).withTimeouts(connectMs, transferMs));
    QCOMPARE(r.kind, kind);
    QCOMPARE(r.status, status);
    QCOMPARE(r.body, body);
    QCOMPARE(r.ok(), kind == HttpResult::Kind::Done);
}

void HttpTest::bodiesOnTheWire_data()
{
    QTest::addColumn<HttpRequest>("request");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("contentType");   // "{b}" stands for the multipart boundary
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<LoopbackHttpServer::Header>>("expectedHeaders");
    const QUrl echo = m_server.url(u"/echo"_s);

    QTest::addRow("JSON")
        << HttpRequest::post(echo).withJson(QJsonDocument(QJsonObject{{u"name"_s, u"Ü x"_s}, {u"n"_s, 1}}))
        << QByteArray("POST") << QByteArray("application/json") << QByteArray(R"({"n":1,"name":"Ü x"})")
        << QList<LoopbackHttpServer::Header>{};
    QTest::addRow("form, reserved characters encoded")
        << HttpRequest::post(echo).withForm({{u"a"_s, u"1 2"_s}, {u"b&c"_s, u"x=y+z/ü"_s}})
        << QByteArray("POST") << QByteArray("application/x-www-form-urlencoded")
        << QByteArray("a=1%202&b%26c=x%3Dy%2Bz%2F%C3%BC") << QList<LoopbackHttpServer::Header>{};
    QTest::addRow("multipart with a file part")
        << HttpRequest::post(echo).withMultipart({{u"platform"_s, "Windows", {}, {}},
                                                  {u"log"_s, "line\r\n", u"a \"b\".txt"_s, "text/plain"}})
        << QByteArray("POST") << QByteArray("multipart/form-data; boundary={b}")
        << QByteArray("--{b}\r\nContent-Disposition: form-data; name=\"platform\"\r\n\r\nWindows\r\n"
                      "--{b}\r\nContent-Disposition: form-data; name=\"log\"; filename=\"a %22b%22.txt\"\r\n"
                      "Content-Type: text/plain\r\n\r\nline\r\n\r\n--{b}--\r\n")
        << QList<LoopbackHttpServer::Header>{};
    const QByteArray xml = R"(<?xml version="1.0"?><d:propfind xmlns:d="DAV:"><d:allprop/></d:propfind>)";
    QTest::addRow("PROPFIND with Depth and raw XML")
        << HttpRequest("PROPFIND", echo).withHeader("Depth", "1").withBody(xml, "application/xml; charset=utf-8")
        << QByteArray("PROPFIND") << QByteArray("application/xml; charset=utf-8") << xml
        << QList<LoopbackHttpServer::Header>{{"Depth", "1"}};
    QTest::addRow("OPTIONS, header, no body")
        << HttpRequest("OPTIONS", echo).withHeader("X-Emby-Token", "t0k")
        << QByteArray("OPTIONS") << QByteArray() << QByteArray()
        << QList<LoopbackHttpServer::Header>{{"X-Emby-Token", "t0k"}};
    QUrl withQuery = echo;
    withQuery.setQuery(u"x=1"_s);
    QTest::addRow("GET, query items added to the address's own")
        << HttpRequest::get(withQuery).withQuery(u"q"_s, u"a b&c+d=é"_s).withQuery(u"x"_s, u"2"_s)
        << QByteArray("GET") << QByteArray() << QByteArray() << QList<LoopbackHttpServer::Header>{};
}

// Each body kind arrives as its encoding says, with its Content-Type and the caller's headers.
void HttpTest::bodiesOnTheWire()
{
    QFETCH(HttpRequest, request);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QList<LoopbackHttpServer::Header>, expectedHeaders);
    m_server.clearRequests();
    QCOMPARE(run(request).kind, HttpResult::Kind::Done);
    const auto seen = m_server.requests(u"/echo"_s);
    QCOMPARE(seen.size(), 1);
    const auto &r = seen.first();
    QCOMPARE(r.method, method);
    const QByteArray sentType = r.header("content-type");
    const QByteArray boundary = sentType.mid(sentType.indexOf("boundary=") + 9);
    if (contentType.contains("{b}"))
        QVERIFY(!boundary.isEmpty());
    QCOMPARE(sentType, QByteArray(contentType).replace("{b}", boundary));
    QCOMPARE(r.body, QByteArray(body).replace("{b}", boundary));
    for (const auto &[name, value] : expectedHeaders)
        QCOMPARE(r.header(name), value);
    QList<std::pair<QString, QString>> query = request.query;
    if (!request.url.query().isEmpty())
        query.prepend({u"x"_s, u"1"_s});
    QCOMPARE(r.query.queryItems(QUrl::FullyDecoded), query);
}

// Cancel ends the request on the wire and reports Cancelled once, later, not from inside
// cancel(); a second cancel and a cancel of an ended request do nothing.
void HttpTest::cancelReportsCancelledOnce()
{
    QObject context;
    Outcomes got;
    HttpCall call = HttpClient::send(HttpRequest::get(m_server.url(u"/silent"_s)), &context, got.handler());
    QTRY_COMPARE(m_server.openSilentConnections(), 1);
    QVERIFY(call.isRunning());
    call.cancel();
    QVERIFY(!call.isRunning());
    QVERIFY(got.results.isEmpty());
    call.cancel();
    QTRY_COMPARE(got.results.size(), 1);
    QCOMPARE(got.results.first().kind, HttpResult::Kind::Cancelled);
    QTRY_COMPARE(m_server.openSilentConnections(), 0);
    call.cancel();
    QTest::qWait(50);
    QCOMPARE(got.results.size(), 1);

    Outcomes done;
    HttpCall ended = HttpClient::send(HttpRequest::get(m_server.url(u"/ok"_s)), &context, done.handler());
    QTRY_COMPARE(done.results.size(), 1);
    ended.cancel();
    QTest::qWait(50);
    QCOMPARE(done.results.size(), 1);
    QCOMPARE(done.results.first().kind, HttpResult::Kind::Done);
}

// A context that goes away aborts its request (the server sees the connection close) and
// hears nothing, also when it cancels the request from its own destructor; what the handler
// captured is released with it.
void HttpTest::destroyedContextHearsNothing()
{
    Outcomes got;
    auto captured = std::make_shared<int>(0);
    auto *plain = new QObject;
    HttpClient::send(HttpRequest::get(m_server.url(u"/silent"_s)), plain,
                     [&got, captured](const HttpResult &r) { got.results << r; });
    auto *owner = new Owner;
    owner->call = HttpClient::send(HttpRequest::get(m_server.url(u"/silent"_s)), owner, got.handler());
    QTRY_COMPARE(m_server.openSilentConnections(), 2);
    QCOMPARE(captured.use_count(), 2);
    delete plain;
    delete owner;
    QCOMPARE(captured.use_count(), 1);
    QTRY_COMPARE(m_server.openSilentConnections(), 0);
    QTest::qWait(100);
    QVERIFY(got.results.isEmpty());
}

// A download lands complete under its name, with progress up to the full size, and nothing
// else in the folder.
void HttpTest::downloadWritesTheFileWithProgress()
{
    QTemporaryDir dir;
    QByteArray payload(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 % 251);
    const QString source = dir.filePath(u"source.bin"_s);
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(payload);
    }
    m_server.serveFile(u"/package.bin"_s, source);
    QDir target(dir.filePath(u"out"_s));
    QVERIFY(target.mkpath(u"."_s));
    const QString path = target.filePath(u"package.bin"_s);
    {
        QFile old(path);   // an older copy is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    QObject context;
    Outcomes got;
    QList<std::pair<qint64, qint64>> progress;
    HttpClient::download(HttpRequest::get(m_server.url(u"/package.bin"_s)), path, &context,
                         [&](qint64 received, qint64 total) { progress.append({received, total}); }, got.handler());
    QTRY_COMPARE_WITH_TIMEOUT(got.results.size(), 1, 10000);
    QCOMPARE(got.results.first().kind, HttpResult::Kind::Done);
    QVERIFY(got.results.first().body.isEmpty());
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), (std::pair<qint64, qint64>(payload.size(), payload.size())));
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).first >= progress.at(i - 1).first);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == payload);
    QCOMPARE(target.entryList(QDir::Files | QDir::Hidden), QStringList{u"package.bin"_s});
}

void HttpTest::failedDownloadsLeaveNoFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("cancelOnProgress");
    QTest::addColumn<HttpResult::Kind>("kind");
    QTest::addRow("cancel mid-body") << u"/stall.bin"_s << true << HttpResult::Kind::Cancelled;
    QTest::addRow("stall mid-body, time-out") << u"/stall.bin"_s << false << HttpResult::Kind::TimedOut;
    QTest::addRow("404") << u"/missing"_s << false << HttpResult::Kind::Status;
}

// A download that does not complete leaves neither the file nor a part of it, and a file
// already there stays as it was.
void HttpTest::failedDownloadsLeaveNoFile()
{
    QFETCH(QString, path);
    QFETCH(bool, cancelOnProgress);
    QFETCH(HttpResult::Kind, kind);
    m_server.setStalling(u"/stall.bin"_s, QByteArray(64 * 1024, 'x'), 1024 * 1024);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"package.bin"_s);
    const QString kept = dir.filePath(u"kept.bin"_s);
    {
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }

    QObject context;
    Outcomes got;
    qint64 received = 0;
    HttpCall call;
    // The first file is new; the second one exists and must survive the failure.
    for (const QString &file : {target, kept}) {
        received = 0;
        got.results.clear();
        call = HttpClient::download(HttpRequest::get(m_server.url(path)).withTimeouts(5000, 400), file, &context,
                                    [&](qint64 r, qint64) {
                                        received = r;
                                        if (cancelOnProgress)
                                            call.cancel();
                                    },
                                    got.handler());
        QTRY_COMPARE_WITH_TIMEOUT(got.results.size(), 1, 10000);
        QCOMPARE(got.results.first().kind, kind);
        if (path == u"/stall.bin"_s)
            QVERIFY(received > 0);
    }
    if (kind == HttpResult::Kind::Status)
        QCOMPARE(got.results.first().body, QByteArray("no such list"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"kept.bin"_s});
    QFile f(kept);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    QTRY_COMPARE(m_server.openSilentConnections(), 0);
}

void HttpTest::bodiesAreBounded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<HttpResult::Kind>("kind");
    using K = HttpResult::Kind;
    m_server.setBody(u"/kib"_s, QByteArray(1024, 'k'));
    m_server.setBody(u"/kib404"_s, QByteArray(1024, 'k'), "text/plain", 404);
    m_server.setStreaming(u"/endless"_s, 200, "text/plain", "#EXTM3U\n", QByteArray(64 * 1024, 'x'), 0,
                          64 * 1024 * 1024);
    QTest::addRow("exactly the limit") << u"/kib"_s << qint64(1024) << K::Done;
    QTest::addRow("announced past the limit") << u"/kib"_s << qint64(1023) << K::TooLarge;
    QTest::addRow("error body past the limit") << u"/kib404"_s << qint64(1000) << K::TooLarge;
    QTest::addRow("endless body, no length") << u"/endless"_s << qint64(4 * 1024 * 1024) << K::TooLarge;
}

// A reply larger than the request allows ends as TooLarge with nothing of it kept, whether
// its length was announced or it simply never ends.
void HttpTest::bodiesAreBounded()
{
    QFETCH(QString, path);
    QFETCH(qint64, limit);
    QFETCH(HttpResult::Kind, kind);
    const HttpResult r = run(HttpRequest::get(m_server.url(path)).withMaxBody(limit));
    QCOMPARE(r.kind, kind);
    if (kind == HttpResult::Kind::TooLarge)
        QVERIFY(r.body.isEmpty());
    else
        QCOMPARE(r.body.size(), limit);
    QTRY_COMPARE(m_server.openSilentConnections(), 0);
}

// A server that keeps sending a byte now and then never trips the silence limit; the
// deadline still ends the request.
void HttpTest::deadlineEndsATrickle()
{
    m_server.setStreaming(u"/trickle"_s, 200, "text/plain", "a", "b", 100, 1000);
    QElapsedTimer clock;
    clock.start();
    const HttpResult r = run(HttpRequest::get(m_server.url(u"/trickle"_s)).withTimeouts(5000, 5000).withDeadline(700));
    QCOMPARE(r.kind, HttpResult::Kind::TimedOut);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(m_server.openSilentConnections(), 0);
}

void HttpTest::redirects_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("header");   // "name: value", or empty
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("elsewhere");      // to another port of 127.0.0.1: another origin
    QTest::addColumn<HttpResult::Kind>("kind");
    QTest::addColumn<QByteArray>("arrivedAs"); // the method the target saw; empty: never reached
    using K = HttpResult::Kind;
    QTest::addRow("login, other origin") << QByteArray("GET") << QByteArray("Authorization: Basic dTpw") << 302
                                         << true << K::Status << QByteArray();
    QTest::addRow("login, other origin, 307") << QByteArray("PROPFIND") << QByteArray("Authorization: Basic dTpw")
                                              << 307 << true << K::Status << QByteArray();
    QTest::addRow("token, other origin") << QByteArray("GET") << QByteArray("X-Emby-Token: t0k") << 301 << true
                                         << K::Status << QByteArray();
    QTest::addRow("no login, other origin") << QByteArray("GET") << QByteArray() << 302 << true << K::Done
                                            << QByteArray("GET");
    QTest::addRow("login, same origin") << QByteArray("GET") << QByteArray("Authorization: Basic dTpw") << 302
                                        << false << K::Done << QByteArray("GET");
    QTest::addRow("OPTIONS would become GET") << QByteArray("OPTIONS") << QByteArray() << 302 << false << K::Status
                                              << QByteArray();
    QTest::addRow("OPTIONS kept by 307") << QByteArray("OPTIONS") << QByteArray("Authorization: Basic dTpw") << 307
                                         << false << K::Done << QByteArray("OPTIONS");
    QTest::addRow("POST after 303 is a GET") << QByteArray("POST") << QByteArray() << 303 << false << K::Done
                                             << QByteArray("GET");
}

// A login or token is sent only to the origin it was given for, and a redirect is followed
// only with the method that was asked for (POST excepted, as browsers do); a redirect not
// followed ends as its own 3xx status.
void HttpTest::redirects()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, header);
    QFETCH(int, status);
    QFETCH(bool, elsewhere);
    QFETCH(HttpResult::Kind, kind);
    QFETCH(QByteArray, arrivedAs);
    LoopbackHttpServer other;
    QVERIFY(other.start());
    other.setBody(u"/target"_s, "there");
    m_server.setBody(u"/target"_s, "there");
    const QUrl target = (elsewhere ? other : m_server).url(u"/target"_s);
    m_server.setHandler(u"/jump"_s, [status, target](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response{status, {}, {}, {{"Location", target.toEncoded()}}};
    });
    m_server.clearRequests();
    HttpRequest request(method, m_server.url(u"/jump"_s));
    if (!header.isEmpty())
        request.withHeader(header.left(header.indexOf(':')), header.mid(header.indexOf(':') + 2));
    const HttpResult r = run(request);
    QCOMPARE(r.kind, kind);
    if (kind == HttpResult::Kind::Status)
        QCOMPARE(r.status, status);
    const auto seen = (elsewhere ? other.requests(u"/target"_s) : m_server.requests(u"/target"_s));
    QCOMPARE(seen.size(), arrivedAs.isEmpty() ? 0 : 1);
    if (!seen.isEmpty()) {
        QCOMPARE(seen.first().method, arrivedAs);
        if (elsewhere)
            QVERIFY(!seen.first().hasHeader("authorization"));
    }
}

TARVIX_TEST_GUILESS_MAIN(HttpTest)
#include "test_http.moc"
