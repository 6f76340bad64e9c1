// Loads the update backend on loopback: a fixed number of the program's own signed calls over
// a bounded number of connections at once, then oversized and garbage bodies; prints the calls
// per second and the backend's resident memory (VmRSS, VmHWM) after each phase.
//   bench_backend [--calls N] [--parallel N]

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
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int calls = 20000;
    int parallel = 6;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--calls"_s)
            calls = args[i + 1].toInt();
        else if (args[i] == u"--parallel"_s)
            parallel = args[i + 1].toInt();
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
    backend.kill();
    backend.waitForFinished();
    return 0;
}
