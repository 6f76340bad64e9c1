// The file video player, local and over WebDAV (rclone on loopback, Basic auth): time from
// opening the player (what Select on a file does) to the first position report, beside the
// engine's own open-to-first-position time for the same media; a held Right (several 15 s
// steps) from the key's release to the engine's seek and to the first position at the target;
// and the resident memory while playing. Prints medians. Argument 1: runs (default 7);
// argument 2: "libmpv" to draw the picture (default: null outputs, as the tests).
#include "PlayerBench.h"
#include "Waits.h"
#include "app/MyApp.h"
#include "controls/Navigator.h"
#include "files/FileVideoPlayerPage.h"
#include "files/Screens.h"
#include "core/ResumePositions.h"
#include "player/MediaEngine.h"
#include "player/MpvLibrary.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/WebdavServer.h"
#include "tool/Global.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

using namespace PlayerBench;

// Reads the VmRSS line of /proc/self/status, such as "VmRSS:   52340 kB", where the text after the
// 6-character tag is trimmed and its first word gives 52340. Returns -1 when the file cannot be
// opened or has no such line.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Holds one sample per run in milliseconds for each timing. The memory figure is taken once, in
// the first run, and stays -1 until then.
struct Figures {
    QList<double> playerOpen, engineOpen, release, seekDone, atTarget;
    long rss = -1;
};

// Runs the engine alone, then the player page, on the same URL in every run. Both go through a
// one-item video choice, the same as Select builds.
Figures measure(const QString &url, const QMap<QString, QString> &headers, int runs)
{
    Figures f;
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    Item item;
    item.id = QStringLiteral("0");
    item.name = QStringLiteral("film.mp4");
    item.url = url;
    choice.items = {item};
    choice.headers = headers;
    std::optional<MediaEngine::HttpHeaders> engineHeaders;
    // An empty map leaves the optional unset, so a local file is opened with no headers at all
    // rather than an empty set.
    if (!headers.isEmpty())
        engineHeaders = headers;

    for (int run = 0; run < runs; ++run) {
        // The engine alone.
        {
            // The engine lives only in this block, so it is destroyed before the player opens and
            // the two never play at once.
            MediaEngine engine({Global::instance().videoOutput, Global::instance().audioOutput,
                                MediaEngine::Tuning::Files});
            QElapsedTimer clock;
            clock.start();
            engine.open(url, engineHeaders, std::nullopt);
            f.engineOpen << untilFirstPosition(&engine, clock);
        }
        // The player, as Select on the file opens it; without the resume offer of the last run.
        ResumePositions(*Global::instance().pref).forget(url);
        QElapsedTimer clock;
        clock.start();
        Navigator::instance().open<Screen::FileVideoPlayer>(choice);
        auto *player = qobject_cast<FileVideoPlayerPage *>(Navigator::instance().top());
        f.playerOpen << untilFirstPosition(player->engine(), clock);

        // Held Right: 1 s of repeats, several 15 s steps.
        waitFor([player] { return player->timeline().positionSeconds() >= 1; });
        player->setFocus();
        TestSupport::hold(Qt::Key_Right, 1000);
        QElapsedTimer sinceRelease;
        sinceRelease.start();
        // The timeline's position read right after the release is taken as the target that the
        // engine must reach.
        const int target = player->timeline().positionSeconds();
        bool seeked = false;
        // Only the first seekFinished after the release is recorded; the flag keeps later seeks
        // from adding samples. The player is the context object, and the connection is dropped
        // once the seek is seen.
        auto c = QObject::connect(player->engine(), &MediaEngine::seekFinished, player, [&] {
            if (!seeked) {
                seeked = true;
                f.seekDone << sinceRelease.nsecsElapsed() / 1e6;
            }
        });
        waitFor([&seeked] { return seeked; });
        QObject::disconnect(c);
        // Accepts a position up to 500 ms short of the target: a target of 61 s passes at 60,500
        // ms. If this wait fails, no sample is added, so atTarget can hold fewer entries than
        // there are runs.
        const bool reached = waitFor([&] {
            const auto p = player->engine()->position();
            return p && p->count() >= target * 1000 - 500;
        });
        if (reached)
            f.atTarget << sinceRelease.nsecsElapsed() / 1e6;
        if (run == 0) {
            // Playback starts at 1 s or later, so the step count is (target - 1) / 15: a target of
            // 61 gives 4 steps.
            std::printf("    (held Right: %d steps to %d s)\n", (target - 1) / 15, target);
            // Lets playback run 3 s before memory is read, so the figure is taken while playing
            // rather than just after the seek.
            QTest::qWait(3000);
            f.rss = residentKiB();
        }
        // Removes the page so each run opens a fresh player; the short wait lets that removal
        // settle before the next open.
        Navigator::instance().remove(player);
        QTest::qWait(200);
    }
    return f;
}

void print(const char *name, const Figures &f, const char *wait)
{
    std::printf("%s\n", name);
    std::printf("  open player -> first position: %7.1f ms (engine alone: %.1f ms)\n", median(f.playerOpen),
                median(f.engineOpen));
    std::printf("  held Right released -> seek done: %7.1f ms; -> position at target: %.1f ms\n",
                median(f.seekDone), median(f.atTarget));
    std::printf("  resident memory while playing: %ld KiB\n", f.rss);
    reportWait(wait, median(f.playerOpen), "ms", "engine alone", median(f.engineOpen), "+15");
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    // Unbuffered stdout makes each line appear at once, even when the output is piped.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A non-numeric argument gives 0 runs, leaving every list empty.
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    const bool picture = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("libmpv");
    TestSupport::isolateStandardPaths();
    Global::instance().init();
    // Set after init(), so these choices win over anything init() stored.
    Global::instance().videoOutput = picture ? QStringLiteral("libmpv") : QStringLiteral("null");
    Global::instance().audioOutput = QStringLiteral("null");
    const QString video = MediaFixtures::instance().longVideo();
    // An empty path means the test video could not be made; lastError gives the reason.
    if (video.isEmpty()) {
        std::printf("ffmpeg failed: %s\n", qPrintable(MediaFixtures::instance().lastError()));
        return 1;
    }
    QTemporaryDir root;
    // The same copy serves as the local file and as the WebDAV root, so both measurements play
    // identical media.
    QFile::copy(video, QDir(root.path()).filePath(QStringLiteral("film.mp4")));
    WebdavServer dav;
    const bool davUp = dav.start(root.path(), QStringLiteral("viewer"), QStringLiteral("secret"));
    const char *drawing = useProgramsDrawing();
    auto window = TestSupport::startRoot();
    std::printf("file video player, %d runs, %s output, %s drawing, 110 s 160x120 H.264 MP4\n", runs,
                picture ? "libmpv" : "null", drawing);
    std::printf("resident memory before any player: %ld KiB\n", residentKiB());
    const Figures local = measure(QDir(root.path()).filePath(QStringLiteral("film.mp4")), {}, runs);
    print("local file", local, "file player (local): Select -> first position");
    if (davUp) {
        // Builds the Basic header from the same user and password given to the server at start().
        const QMap<QString, QString> auth{
            {QStringLiteral("Authorization"), QStringLiteral("Basic ") + QByteArray("viewer:secret").toBase64()}};
        print("WebDAV file (rclone, loopback, Basic auth)", measure(dav.address() + QStringLiteral("/film.mp4"), auth, runs),
              "file player (WebDAV): Select -> first position");
    } else {
        // Without a running server the WebDAV figures are skipped, not printed as zeros.
        std::printf("WebDAV: not measured (%s)\n", qPrintable(dav.lastError()));
    }
    // Only the local runs' seek times feed this report.
    reportWait("grouped seek: Right released -> seek done", median(local.seekDone), "ms",
               "the quiet time after the last step", 2100, "report");
    return 0;
}
