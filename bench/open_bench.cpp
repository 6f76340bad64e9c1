// Time from asking to open to the first position report: MediaEngine against the mpv
// command-line player on the same media and machine. Both run warm (the player exists before
// the clock starts) with null audio and video output; mpv is driven through its JSON IPC
// (loadfile, then the first non-null time-pos). Also times dead addresses to their error.
// Prints medians; asserts nothing.

#include "EventLoop.h"
#include "player/MediaEngine.h"
#include "player/MpvLibrary.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Budget for each measured wait, counted from the moment the clock starts. A wait that runs past
// it is recorded as -1, and show() prints it as ">10000".
constexpr int timeoutMs = 10000;

struct Case {
    QString name;
    QString address;
};

// Takes the list by value, so sorting leaves the caller's list untouched, and returns -1 when it
// is empty. An odd size gives the middle value; an even size averages the two middle values: {4,
// 1, 3, 2} sorts to {1, 2, 3, 4} and gives (2 + 3) / 2 = 2.5.
double median(QList<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs the event loop until done() or the time-out; returns elapsed ms or nullopt.
template <typename Done>
std::optional<double> waitFor(const QElapsedTimer &clock, Done done)
{
    // The wait gets only what is left of the budget since the caller's clock started, clamped at
    // zero, so a late call never passes a negative wait. The returned time also runs from that
    // start, so it includes the open call itself.
    if (!BenchLoop::waitFor(done, int(qMax<qint64>(0, timeoutMs - clock.elapsed()))))
        return std::nullopt;
    return clock.nsecsElapsed() / 1e6;
}

enum class Until { Position, Error };

// Both signals are connected, but only the one matching `until` sets hit, so an error does not end
// a position wait and a position does not end an error wait. The connections belong to `context`,
// so they are dropped when the function returns, before `hit` goes out of scope.
std::optional<double> timeEngine(MediaEngine &engine, const QString &address, Until until)
{
    bool hit = false;
    QObject context;
    QObject::connect(&engine, &MediaEngine::positionChanged, &context,
                     [&] { hit |= until == Until::Position; });
    QObject::connect(&engine, &MediaEngine::errorOccurred, &context,
                     [&] { hit |= until == Until::Error; });
    QElapsedTimer clock;
    clock.start();
    engine.open(address, std::nullopt, std::nullopt);
    const std::optional<double> ms = waitFor(clock, [&] { return hit; });
    // Stopping, then turning the loop for 30 ms, lets the engine settle before the next open of
    // this or another engine is timed.
    engine.stop();
    QTest::qWait(30);
    return ms;
}

MediaEngine::Config nullOutputs()
{
    // Both outputs are "null", matching mpv's --vo=null and --ao=null below, so neither side pays
    // for drawing or sound.
    return MediaEngine::Config{QStringLiteral("null"), QStringLiteral("null"), MediaEngine::Tuning::LiveTv};
}

// One mpv process is started idle and driven over a local socket placed in its own temporary
// directory. start() must succeed before time() is used. The process lives across all runs of a
// case, so mpv is timed warm, like the reused engine.
class MpvCli {
public:
    bool start()
    {
        const QString socketPath = m_dir.filePath(QStringLiteral("ipc"));
        m_process.start(QStringLiteral("mpv"),
                        {QStringLiteral("--no-config"), QStringLiteral("--idle=yes"),
                         QStringLiteral("--vo=null"), QStringLiteral("--ao=null"),
                         QStringLiteral("--no-terminal"),
                         QStringLiteral("--input-ipc-server=") + socketPath});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        // mpv creates the socket only some time after the process starts, so connecting is retried
        // for up to 5 s.
        while (clock.elapsed() < 5000) {
            m_socket.connectToServer(socketPath);
            if (m_socket.waitForConnected(100))
                break;
            QThread::msleep(20);
        }
        if (m_socket.state() != QLocalSocket::ConnectedState)
            return false;
        // Asks mpv to send a property-change event each time time-pos changes; time() takes the
        // first non-null value after start-file as the first position.
        send({QStringLiteral("observe_property"), 1, QStringLiteral("time-pos")});
        return true;
    }

    ~MpvCli()
    {
        m_socket.abort();
        m_process.kill();
        m_process.waitForFinished(2000);
    }

    std::optional<double> time(const QString &address, Until until)
    {
        bool hit = false;
        bool started = false;   // events before the new file's start-file are the old file's
        QElapsedTimer clock;
        QObject context;
        // mpv sends one JSON object per line; a partial line stays buffered until canReadLine sees
        // its end.
        QObject::connect(&m_socket, &QLocalSocket::readyRead, &context, [&] {
            while (m_socket.canReadLine()) {
                const QJsonObject ev = QJsonDocument::fromJson(m_socket.readLine()).object();
                const QString name = ev.value(QLatin1String("event")).toString();
                started |= name == QLatin1String("start-file");
                if (started && until == Until::Position && name == QLatin1String("property-change")
                    && !ev.value(QLatin1String("data")).isNull())
                    hit = true;
                // Unlike the position case, the error case does not wait for start-file.
                if (until == Until::Error && name == QLatin1String("end-file")
                    && ev.value(QLatin1String("reason")).toString() == QLatin1String("error"))
                    hit = true;
            }
        });
        clock.start();
        send({QStringLiteral("loadfile"), address});
        const std::optional<double> ms = waitFor(clock, [&] { return hit; });
        // After stop, the 30 ms wait still delivers lines to the handler above, and readAll then
        // drops anything left, so the next run starts with an empty socket.
        send({QStringLiteral("stop")});
        QTest::qWait(30);
        m_socket.readAll();
        return ms;
    }

private:
    // Writes mpv's JSON IPC form, {"command": [...]}, on one line ending in a newline; flush sends
    // it at once so buffering is not counted.
    void send(const QVariantList &command)
    {
        QJsonObject o;
        o.insert(QStringLiteral("command"), QJsonValue::fromVariant(command));
        m_socket.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QLocalSocket m_socket;
};

// A negative value means a time-out or no samples: -1 prints ">10000", and 123.456 prints "123.5".
QString show(double ms)
{
    return ms < 0 ? QStringLiteral(">%1").arg(timeoutMs) : QString::number(ms, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QCoreApplication app(argc, argv);
    // Runs come from argv[1], at least 1; a non-number makes atoi return 0, which becomes 1.
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 9;

    MediaFixtures &media = MediaFixtures::instance();
    if (media.videoWithAudio().isEmpty() || media.transportStream().isEmpty()
        || media.hlsFolder().isEmpty()) {
        std::fprintf(stderr, "cannot make media: %s\n", qPrintable(media.lastError()));
        return 1;
    }
    LoopbackHttpServer server;
    if (!server.start())
        return 1;
    server.serveFile(QStringLiteral("/av.mp4"), media.videoWithAudio(), "video/mp4");
    server.serveFile(QStringLiteral("/live.ts"), media.transportStream(), "video/mp2t");
    server.serveDirectory(QStringLiteral("/hls/"), media.hlsFolder());
    server.setSilent(QStringLiteral("/silent.ts"));
    // Listening on port 0 makes the system pick a free port; closing it again leaves an address
    // where nothing listens, used for "no server".
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 freePort = probe.serverPort();
    probe.close();

    const QList<Case> opens{
        {QStringLiteral("local mp4"), media.videoWithAudio()},
        {QStringLiteral("local ts"), media.transportStream()},
        {QStringLiteral("http mp4"), server.url(QStringLiteral("/av.mp4")).toString()},
        {QStringLiteral("http ts (live)"), server.url(QStringLiteral("/live.ts")).toString()},
        {QStringLiteral("http hls (live)"), server.url(QStringLiteral("/hls/master.m3u8")).toString()},
    };
    const QList<Case> dead{
        {QStringLiteral("no server"), QStringLiteral("http://127.0.0.1:%1/x.ts").arg(freePort)},
        {QStringLiteral("silent server"), server.url(QStringLiteral("/silent.ts")).toString()},
    };

    // Each case gets a new mpv and one warm engine reused for all n runs. Each run also builds a
    // new engine for the "fresh" column. If mpv cannot start, no row is printed.
    const auto measure = [&](const Case &c, Until until, int n) {
        QList<double> engine;
        QList<double> fresh;
        QList<double> cli;
        MpvCli player;
        MediaEngine warm(nullOutputs());
        if (!player.start()) {
            std::fprintf(stderr, "cannot start mpv\n");
            return;
        }
        for (int i = 0; i < n; ++i) {
            // Alternate who goes first so caches favour neither.
            const auto e = [&] {
                engine << timeEngine(warm, c.address, until).value_or(-1);
                MediaEngine newEngine(nullOutputs());
                fresh << timeEngine(newEngine, c.address, until).value_or(-1);
            };
            const auto m = [&] { cli << player.time(c.address, until).value_or(-1); };
            // Odd runs time the engines first, even runs mpv first; with n = 9, mpv goes first
            // five times.
            if (i % 2) { e(); m(); } else { m(); e(); }
        }
        // The ratio is printed only when both medians are positive, so a time-out median (-1)
        // shows "-".
        const double me = median(engine);
        const double mc = median(cli);
        std::printf("%-18s %10s %10s %8s %14s\n", qPrintable(c.name), qPrintable(show(me)),
                    qPrintable(show(mc)),
                    me > 0 && mc > 0 ? qPrintable(QString::number(me / mc, 'f', 2)) : "-",
                    qPrintable(show(median(fresh))));
        std::fflush(stdout);
    };

    std::printf("open to first position, median of %d runs (ms)\n", runs);
    std::printf("%-18s %10s %10s %8s %14s\n", "media", "engine", "mpv cli", "ratio",
                "fresh engine");
    for (const Case &c : opens)
        measure(c, Until::Position, runs);
    // Dead addresses always take 3 runs, whatever the argument says.
    std::printf("\ndead address to error report, median of 3 runs (ms)\n");
    std::printf("%-18s %10s %10s %8s %14s\n", "address", "engine", "mpv cli", "ratio",
                "fresh engine");
    for (const Case &c : dead)
        measure(c, Until::Error, 3);
    return 0;
}
