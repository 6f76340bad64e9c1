// Loads the update backend on loopback: a fixed number of the program's own signed calls over
// a bounded number of connections at once, then oversized and garbage bodies; prints the calls
// per second and the backend's resident memory (VmRSS, VmHWM) after each phase. Then slow
// clients (each sends one byte of a request head every 3 s and connects again when closed),
// first all from one address, then spread over 40 addresses, while the program's calls go on
// from 127.0.0.1: how many of those were answered, and how long they waited.
//   bench_backend [--calls N] [--parallel N] [--slow N] [--slow-seconds S]

#include "EventLoop.h"
#include "core/UpdateCheck.h"
#include "tool/BuildSettings.h"
#include "tool/HttpClient.h"
#include "tool/Request.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString memoryOf(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return u"?"_s;
    QString rss, hwm;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = QString::fromLatin1(line.mid(6).trimmed());
        else if (line.startsWith("VmHWM:"))
            hwm = QString::fromLatin1(line.mid(6).trimmed());
    }
    return u"VmRSS %1, VmHWM %2"_s.arg(rss, hwm);
}

// Sends total requests made by make, at most parallel at once; returns the seconds taken and
// counts the replies whose status was expected.
double run(int total, int parallel, const std::function<HttpRequest()> &make, int expected, int *matched)
{
    QObject context;
    int started = 0;
    int finished = 0;
    *matched = 0;
    std::function<void()> next = [&] {
        if (started >= total)
            return;
        ++started;
        HttpClient::send(make(), &context, [&](const HttpResult &r) {
            ++finished;
            if (r.status == expected)
                ++*matched;
            next();
        });
    };
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < parallel; ++i)
        next();
    while (finished < total)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e9;
}

// Connections that hold the backend: each sends a request line, then one byte of a header
// every 3 s, from one of the given loopback addresses, and connects again whenever closed.
class SlowClients final {
public:
    SlowClients(int count, int addresses, quint16 port)
        : m_port(port)
    {
        for (int i = 0; i < count; ++i) {
            m_from.push_back(u"127.0.1.%1"_s.arg(1 + i % addresses));
            m_sockets.push_back(open(m_from.back()));
        }
        // One tick every 100 ms feeds a thirtieth of them: a byte every 3 s each.
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const size_t step = std::max<size_t>(1, m_sockets.size() / 30);
            for (size_t n = 0; n < step; ++n, ++m_next) {
                auto &socket = m_sockets[m_next % m_sockets.size()];
                if (socket->state() == QAbstractSocket::UnconnectedState) {
                    ++m_reconnects;
                    socket = open(m_from[m_next % m_sockets.size()]);
                } else if (socket->state() == QAbstractSocket::ConnectedState) {
                    socket->readAll();
                    socket->write("a");
                }
            }
        });
        m_tick.start(100);
    }
    int reconnects() const { return m_reconnects; }

private:
    std::unique_ptr<QTcpSocket> open(const QString &from)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(from));
        socket->connectToHost(QHostAddress::LocalHost, m_port);
        QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [s = socket.get()] {
            s->write("POST /api/v1/tarvix/check_update HTTP/1.1\r\nX-Slow: ");
        });
        return socket;
    }

    quint16 m_port;
    std::vector<QString> m_from;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QTimer m_tick;
    size_t m_next = 0;
    int m_reconnects = 0;
};

// The program's calls, each on a new connection, at most parallel at once, for the given time while
// slow clients run: prints how many were answered 200, refused busy (503) or failed otherwise,
// and the median and longest wait of the answered ones.
void goodCallsUnderSlowClients(const QString &label, int slow, int addresses, quint16 port, int seconds, int parallel)
{
    SlowClients clients(slow, addresses, port);
    QElapsedTimer warmUp;
    warmUp.start();
    BenchLoop::turnFor(int(qMax<qint64>(0, 2000 - warmUp.elapsed())));
    QObject context;
    int answered = 0, busy = 0, failed = 0;
    std::vector<qint64> waits;
    QElapsedTimer clock;
    clock.start();
    int running = 0;
    // Each call on a connection of its own, written by hand: the client's pool of kept-alive
    // connections would otherwise hide whether a newcomer gets in.
    std::function<void()> next = [&] {
        if (clock.elapsed() > seconds * 1000LL)
            return;
        ++running;
        const HttpRequest call = Request::build(UpdateCheck::path, UpdateCheck::params(u"1"_s),
                                                QDateTime::currentMSecsSinceEpoch());
        const HttpRequest::Encoded body = call.encodedBody();
        auto *socket = new QTcpSocket(&context);
        auto sent = std::make_shared<QElapsedTimer>();
        auto reply = std::make_shared<QByteArray>();
        sent->start();
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, body] {
            socket->write("POST /api/v1/tarvix/check_update HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Content-Type: " + body.contentType + "\r\nContent-Length: "
                          + QByteArray::number(body.data.size()) + "\r\n\r\n" + body.data);
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] { *reply += socket->readAll(); });
        auto finish = [&, socket, sent, reply] {
            if (socket->property("done").toBool())
                return;
            socket->setProperty("done", true);
            *reply += socket->readAll();
            --running;
            const int status = reply->mid(9, 3).toInt();
            if (status == 200 && reply->contains("\"succeed\":1")) {
                ++answered;
                waits.push_back(sent->elapsed());
            } else if (status == 503) {
                ++busy;
            } else {
                ++failed;
            }
            socket->deleteLater();
            next();
        };
        QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, finish);
        QTimer::singleShot(30000, socket, finish);
        socket->connectToHost(QHostAddress::LocalHost, port);
    };
    for (int i = 0; i < parallel; ++i)
        next();
    BenchLoop::waitFor([&] { return running <= 0 && clock.elapsed() > seconds * 1000LL; }, seconds * 1000 + 60000);
    std::sort(waits.begin(), waits.end());
    std::printf("%s: %d slow clients from %d address(es), %d s of calls: %d answered 200, %d refused 503, "
                "%d failed; wait median %lld ms, longest %lld ms; slow clients reconnected %d times\n",
                qPrintable(label), slow, addresses, seconds, answered, busy, failed,
                waits.empty() ? -1LL : static_cast<long long>(waits[waits.size() / 2]),
                waits.empty() ? -1LL : static_cast<long long>(waits.back()), clients.reconnects());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int calls = 20000;
    int parallel = 6;
    int slow = 520;
    int slowSeconds = 20;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--calls"_s)
            calls = args[i + 1].toInt();
        else if (args[i] == u"--parallel"_s)
            parallel = args[i + 1].toInt();
        else if (args[i] == u"--slow"_s)
            slow = args[i + 1].toInt();
        else if (args[i] == u"--slow-seconds"_s)
            slowSeconds = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    QFile releases(dir.filePath(u"releases.json"_s));
    releases.open(QIODevice::WriteOnly);
    releases.write(R"({"Linux":{"version":120,"url":"https://www.tarvix.app/download","forced":false}})");
    releases.close();
    QProcess backend;
    backend.setStandardOutputFile(QProcess::nullDevice());
    backend.setProcessChannelMode(QProcess::SeparateChannels);
    QFile log(dir.filePath(u"log"_s));
    backend.setStandardOutputFile(log.fileName());
    backend.start(QStringLiteral(TARVIX_BACKEND_BIN), {u"--port"_s, u"0"_s, u"--releases"_s, releases.fileName()});
    if (!backend.waitForStarted(5000))
        return 1;
    quint16 port = 0;
    static const QRegularExpression listening(u"port (\\d+)"_s);
    for (int i = 0; i < 100 && port == 0; ++i) {
        QThread::msleep(50);
        if (log.open(QIODevice::ReadOnly)) {
            port = listening.match(QString::fromUtf8(log.readAll())).captured(1).toUShort();
            log.close();
        }
    }
    if (port == 0)
        return 1;
    BuildSettings::instance().backendUrl = u"http://127.0.0.1:%1/api/v1/"_s.arg(port);
    const qint64 pid = backend.processId();
    std::printf("backend at start: %s\n", qPrintable(memoryOf(pid)));

    int ok = 0;
    const double seconds = run(calls, parallel, [] {
        return Request::build(UpdateCheck::path, UpdateCheck::params(u"1"_s), QDateTime::currentMSecsSinceEpoch());
    }, 200, &ok);
    std::printf("%d signed calls, %d at once: %.0f calls/s (%d answered 200); backend after: %s\n", calls, parallel,
                calls / seconds, ok, qPrintable(memoryOf(pid)));

    const QUrl address(BuildSettings::instance().backendUrl + UpdateCheck::path);
    const int large = 200;
    const double largeSeconds = run(large, parallel, [&] {
        return HttpRequest::post(address).withBody(QByteArray(8 * 1024 * 1024, 'x'), "multipart/form-data; boundary=b");
    }, 413, &ok);
    std::printf("%d bodies of 8 MiB: %.1f s, %d refused with 413; backend after: %s\n", large, largeSeconds, ok,
                qPrintable(memoryOf(pid)));
    const int garbage = 2000;
    run(garbage, parallel, [&] { return HttpRequest::post(address).withBody("garbage", "text/plain"); }, 200, &ok);
    std::printf("%d garbage bodies: %d refused with succeed 0; backend after: %s\n", garbage, ok,
                qPrintable(memoryOf(pid)));
    if (slow > 0) {
        goodCallsUnderSlowClients(u"one address"_s, slow, 1, port, slowSeconds, parallel);
        goodCallsUnderSlowClients(u"40 addresses"_s, slow, 40, port, slowSeconds, parallel);
        std::printf("backend after the slow clients: %s\n", qPrintable(memoryOf(pid)));
    }
    backend.kill();
    backend.waitForFinished();
    return 0;
}
