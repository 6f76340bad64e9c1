// The media-server video player against the loopback media server (both dialects, a token
// header on the stream): time from opening the player (what Select on Play does) to the first
// position report, split into the playback-information request and the open, beside the
// engine's own open-to-first-position time for the same stream and header; then one playback of
// 35 s with one seek (Right, a 15 s step) and one pause of 7 s, printing when the server saw
// each report and the position it carried. Argument 1: runs (default 7).
#include "PlayerBench.h"
#include "Waits.h"
#include "app/MyApp.h"
#include "controls/Navigator.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"
#include "files/Screens.h"
#include "media_server/Screens.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "player/MediaEngine.h"
#include "player/MpvLibrary.h"
#include "player/PlayerPage.h"
#include "support/LoopbackMediaServer.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "tool/Global.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

using Dialect = LoopbackMediaServer::Dialect;

using namespace PlayerBench;

// The record from MediaServerForm::check is signed in asynchronously, and the loop turns until the
// callback runs. The outcome is not looked at, so the callback's record is returned whatever it
// says.
NetworkFolder signIn(LoopbackMediaServer &server)
{
    const NetworkFolder form = MediaServerForm::check(server.dialect() == Dialect::Emby ? QStringLiteral("Emby")
                                                                                        : QStringLiteral("Jellyfin"),
                                                      {}, QStringLiteral("http://"), server.address(),
                                                      LoopbackMediaServer::userName, LoopbackMediaServer::password)
                                   .record;
    NetworkFolder record;
    bool done = false;
    QObject context;
    MediaServerApi::signIn(form, {QStringLiteral("0f8fad5b-d9cb-11e6-9b0d-0242ac120002"), QStringLiteral("1.0.0")},
                           &context, [&](const MediaServerApi::Outcome &, const NetworkFolder &r) {
                               record = r;
                               done = true;
                           });
    waitFor([&done] { return done; });
    return record;
}

// A playback of the single item "Movie 0001", whose id is taken from the server's populated
// catalogue; items holds just that item.
ServerPlayback movie(const LoopbackMediaServer &server, const NetworkFolder &source)
{
    ServerPlayback p;
    p.item.id = server.idOf(QStringLiteral("Movie 0001"));
    p.item.name = QStringLiteral("Movie 0001");
    p.item.type = QStringLiteral("Movie");
    p.items = {p.item};
    p.title = *p.item.name;
    p.source = source;
    return p;
}

// Milliseconds of one playback-information request and its answer, alone.
double infoRoundTrip(const MediaServerApi &api, const QString &itemId)
{
    QObject context;
    double at = -1;
    QElapsedTimer clock;
    clock.start();
    api.playbackInfo(itemId, &context, [&](const MediaServerApi::Outcome &, const MediaItemReader::PlaybackInfo &) {
        at = clock.nsecsElapsed() / 1e6;
    });
    waitFor([&at] { return at >= 0; });
    return at;
}

// Each run times three things in turn: the playback-information request alone, a bare engine
// opening the same stream URL with the same token header, and the whole player opened through
// Navigator. beyondEngine pairs the player and engine times of the same run, so its median is the
// median of the differences, not the difference of the medians.
void openTimes(Dialect dialect, int runs)
{
    LoopbackMediaServer server(dialect);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    server.start();
    const NetworkFolder source = signIn(server);
    const MediaServerApi api(source);
    const ServerPlayback playback = movie(server, source);
    QList<double> player, info, engineAlone, roundTrip, beyondEngine;
    for (int run = 0; run < runs; ++run) {
        roundTrip << infoRoundTrip(api, *playback.item.id);
        {
            // The engine lives in its own scope and is destroyed before the player opens, so two
            // engines never play at once.
            MediaEngine engine({Global::instance().videoOutput, Global::instance().audioOutput,
                                MediaEngine::Tuning::MediaServer});
            QElapsedTimer clock;
            clock.start();
            engine.open(api.streamUrl(*playback.item.id),
                        PlayerPage::engineHeaders(MediaServerDialects::tokenHeader(api.dialect(), *source.token)),
                        std::nullopt);
            engineAlone << untilFirstPosition(&engine, clock);
        }
        // Clearing here leaves server.requests("/stream") holding only this run's player requests.
        server.clearRequests();
        QElapsedTimer clock;
        clock.start();
        // Wall-clock milliseconds, because the subtraction below compares this value with the
        // server's receivedMs. A run where no stream request was seen adds nothing to info.
        const qint64 openedAt = QDateTime::currentMSecsSinceEpoch();
        Navigator::instance().open<Screen::ServerVideoPlayer>(playback);
        auto *page = qobject_cast<ServerVideoPlayerPage *>(Navigator::instance().top());
        player << untilFirstPosition(page->engine(), clock);
        beyondEngine << player.last() - engineAlone.last();
        const auto streams = server.requests(QStringLiteral("/stream"));
        if (!streams.isEmpty())
            info << double(streams.first().receivedMs - openedAt);
        Navigator::instance().remove(page);
        // The 300 ms wait lets the removed page finish tearing down before the next run.
        QTest::qWait(300);
    }
    const bool emby = dialect == Dialect::Emby;
    std::printf("%s: open player -> first position %7.1f ms (of which until the stream is asked for: %.1f ms); "
                "engine alone %.1f ms; playback information alone %.1f ms; player less engine, run by run: median %.1f ms\n",
                emby ? "Emby" : "Jellyfin", median(player), median(info), median(engineAlone), median(roundTrip),
                median(beyondEngine));
    // Sets the player's median beside the sum of the engine-alone and playback-information
    // medians, the two steps it runs.
    reportWait(emby ? "media-server player (Emby): Select -> first position"
                    : "media-server player (Jellyfin): Select -> first position",
               median(player), "ms", "engine alone + playback information", median(engineAlone) + median(roundTrip),
               "+15");
}

// One Jellyfin playback, timed from t0, which is taken after the requests are cleared. The
// sequence is 12 s playing, one Right, 6 s, a 7 s pause, then play until 35 s; after that, each
// progress report the server received is printed.
void reportTimings()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    server.start();
    const NetworkFolder source = signIn(server);
    server.clearRequests();
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    Navigator::instance().open<Screen::ServerVideoPlayer>(movie(server, source));
    auto *page = qobject_cast<ServerVideoPlayerPage *>(Navigator::instance().top());
    waitFor([page] { return page->engine()->isPlaying(); });
    const auto at = [t0] { return QDateTime::currentMSecsSinceEpoch() - t0; };
    std::printf("35 s playback (Jellyfin): playing at %lld ms\n", at());
    QTest::qWait(12000);
    std::printf("  %6lld ms: Right (one 15 s step)\n", at());
    page->setFocus();
    TestSupport::press(Qt::Key_Right);
    TestSupport::press(Qt::Key_Escape);
    QTest::qWait(6000);
    std::printf("  %6lld ms: pause\n", at());
    page->engine()->pause();
    QTest::qWait(7000);
    std::printf("  %6lld ms: play\n", at());
    page->engine()->play();
    // Plays on until 35 s have passed since t0 in all, with a 40 s cap on the wait.
    waitFor([&] { return at() >= 35000; }, 40000);
    std::printf("  %6lld ms: Back\n", at());
    page->setFocus();
    TestSupport::press(Qt::Key_Escape);
    QTest::qWait(1000);
    // PositionTicks are divided by 1e7 to print seconds: 150000000 ticks prints as 15.0 s.
    for (const auto &[kind, request] : server.reports()) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        std::printf("  %6lld ms: %-8s PositionTicks %11lld (%5.1f s) IsPaused %s\n", request.receivedMs - t0,
                    qPrintable(kind), body.value(QStringLiteral("PositionTicks")).toInteger(),
                    body.value(QStringLiteral("PositionTicks")).toInteger() / 1e7,
                    body.value(QStringLiteral("IsPaused")).toBool() ? "true" : "false");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    // Unbuffered, so each line appears as soon as it is printed, even during the long waits.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    TestSupport::isolateStandardPaths();
    Global::instance().init();
    // Set after init and before any engine is built, because openTimes and the player read the
    // outputs from Global.
    Global::instance().videoOutput = QStringLiteral("null");
    Global::instance().audioOutput = QStringLiteral("null");
    if (MediaFixtures::instance().longVideo().isEmpty()) {
        std::printf("ffmpeg failed: %s\n", qPrintable(MediaFixtures::instance().lastError()));
        return 1;
    }
    // The returned name of the drawing path goes into the header line.
    const char *drawing = useProgramsDrawing();
    auto window = TestSupport::startRoot();
    std::printf("media-server video player, %d runs, null outputs, %s drawing, 110 s 160x120 H.264 MP4 on loopback\n",
                runs, drawing);
    openTimes(Dialect::Emby, runs);
    openTimes(Dialect::Jellyfin, runs);
    reportTimings();
    return 0;
}
