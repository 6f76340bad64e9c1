// Channel switching in the live player: time from the Down key's release to the new channel's
// first position report, on loopback streams, against the engine's own open-to-first-position
// time for the same stream. Prints the medians. TARVIX_BENCH_DRAWING: as in PlayerBench.h.
#include "EventLoop.h"
#include "Waits.h"
#include "PlayerBench.h"
#include "player/MpvLibrary.h"
#include "tool/Global.h"
#include "app/MyApp.h"
#include "core/ChannelListStore.h"
#include "atv/TvPlayerPage.h"
#include "controls/Navigator.h"
#include "player/MediaEngine.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "tool/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QtTest>

#include <algorithm>
#include <cstdio>

using namespace PlayerBench;

// Both loops run runs + 1 times and drop the first, a warm-up; the engine alone is timed first,
// then the player page, so the switch figure sits beside a bare open of the same streams.
int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    // A count that is not a number reads as 0: only the warm-up runs, the lists stay empty and
    // each median prints -1.
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15;
    TestSupport::isolateStandardPaths();
    Global::instance().videoOutput = QStringLiteral("null");
    Global::instance().audioOutput = QStringLiteral("null");
    LoopbackHttpServer server;
    server.start();
    const QString stream = MediaFixtures::instance().longTransportStream();
    QString text = QStringLiteral("#EXTM3U\n");
    for (int i = 0; i < 6; ++i) {
        const QString path = QStringLiteral("/ch%1.ts").arg(i);
        server.serveFile(path, stream, "video/mp2t");
        text += QStringLiteral("#EXTINF:-1 group-title=\"G\",Ch%1\n%2\n").arg(i).arg(server.url(path).toString());
    }
    {
        // The braces end both stores before the player page is made.
        SettingsStore store(SettingsStore::defaultPath());
        ChannelListStore(store).activate({QStringLiteral("b"), QStringLiteral("/x.m3u"), QStringLiteral("file")}, text,
                                         QStringLiteral("G"));
    }

    // The engine alone, warm: open to first position.
    QList<double> engineTimes;
    {
        MediaEngine engine(MediaEngine::Config{QStringLiteral("null"), QStringLiteral("null"), MediaEngine::Tuning::LiveTv});
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer clock;
            clock.start();
            // i % 6 walks the six served paths, so each open is a channel other than the one
            // before; for example, i = 7 opens /ch1.ts.
            engine.open(server.url(QStringLiteral("/ch%1.ts").arg(i % 6)).toString(), std::nullopt, std::nullopt);
            // untilFirstPosition gives -1 when no report came within its 15 s wait; the ms >= 0
            // test leaves such runs out of the median.
            const double ms = untilFirstPosition(&engine, clock);
            if (i > 0 && ms >= 0)
                engineTimes << ms;
        }
    }

    // The drawing path is chosen before startRoot makes the window, which useProgramsDrawing
    // needs.
    const char *drawing = useProgramsDrawing();
    auto root = TestSupport::startRoot();
    auto *player = new TvPlayerPage(root->guides());
    Navigator::instance().push(player);
    BenchLoop::waitFor([player] { return player->ready(); }, 5000);
    QList<double> switchTimes;
    for (int i = 0; i < runs + 1; ++i) {
        // The previous channel plays for 300 ms before each switch.
        QTest::qWait(300);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(player, &press);
        // The clock starts between press and release, so the time counts from the release.
        QElapsedTimer clock;
        clock.start();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(player, &release);
        const double ms = untilFirstPosition(player->engine(), clock);
        if (i > 0 && ms >= 0)
            switchTimes << ms;
    }
    std::printf("engine open to first position (loopback TS): median %.1f ms over %lld runs\n", median(engineTimes),
                qlonglong(engineTimes.size()));
    std::printf("channel switch, Down released to first position: median %.1f ms over %lld runs (%s drawing)\n",
                median(switchTimes), qlonglong(switchTimes.size()), drawing);
    // With goal "+10" the wait holds when the switch median is at most the engine median plus 10
    // ms: with an engine median of 120.0, up to 130.0.
    reportWait("live zap: Down released -> first position", median(switchTimes), "ms",
               "engine open of the same stream", median(engineTimes), "+10");
    root.reset();
    return 0;
}
