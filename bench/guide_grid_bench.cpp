// The full-screen guide of a long list: time from the Menu key's release in the live player to
// the guide shown and painted, over 5,000 channels with a day's guide each (hour-long
// programmes from a loopback server), and a held Down through 1,000 channels (1,000 repeated
// presses, each painted): the time it takes and whether the focus moved exactly 1,000 rows.
// Prints the medians.
#include "Drawing.h"
#include "PlayerBench.h"

#include "app/MyApp.h"
#include "atv/GuideView.h"
#include "atv/Screens.h"
#include "atv/TvPlayerPage.h"
#include "controls/Navigator.h"
#include "controls/Overlay.h"
#include "core/ChannelListStore.h"
#include "player/MpvLibrary.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QtTest>

#include <cstdio>

namespace {

// Yields the guide only when the top overlay holds a GuideView that is visible, and null
// otherwise. That lets the same call be polled for both opening and closing.
GuideView *shownGuide()
{
    Overlay *overlay = Navigator::instance().topOverlay();
    auto *view = overlay ? qobject_cast<GuideView *>(overlay->content()) : nullptr;
    return view && view->isVisible() ? view : nullptr;
}

// sendEvent delivers the key synchronously, so it is handled before the next statement. The repeat
// flag marks auto-repeats of a held key.
void send(QWidget *to, QEvent::Type type, int k, bool repeat = false)
{
    QKeyEvent event(type, k, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(to, &event);
}

// XMLTV time stamp in UTC with an explicit +0000 offset.
QString stamp(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(" +0000");
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    const int channels = 5000;
    const int held = 1000;
    TestSupport::isolateStandardPaths();
    Global::instance().videoOutput = QStringLiteral("null");
    Global::instance().audioOutput = QStringLiteral("null");
    LoopbackHttpServer server;
    server.start();
    server.serveFile(QStringLiteral("/live.ts"), MediaFixtures::instance().longTransportStream(), "video/mp2t");

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The start of the current hour, less two hours: at 10:40 this is 08:00. Hourly programmes
    // then run until before 10:40 the next day, which is 27 per channel, or 135,000 in all.
    const qint64 first = now - now % 3600 - 2 * 3600;
    QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int c = 0; c < channels; ++c) {
        for (qint64 t = first; t < now + 86400; t += 3600) {
            // The first arg call fills %1 and %2 with the stamps, then arg(c) fills both %3
            // places, then %4 gets the hour index.
            guide += QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"c%3\"><title>Programme %4 of %3</title>"
                                    "<desc>What happens in programme %4.</desc></programme>\n")
                         .arg(stamp(t), stamp(t + 3600))
                         .arg(c)
                         .arg((t - first) / 3600)
                         .toUtf8();
        }
    }
    guide += "</tv>\n";
    server.setBody(QStringLiteral("/guide.xml"), guide, "application/xml");
    // The url-tvg header is how the list points the player at the guide.
    QString text = QStringLiteral("#EXTM3U url-tvg=\"%1\"\n").arg(server.url(QStringLiteral("/guide.xml")).toString());
    for (int i = 0; i < channels; ++i) {
        // Each tvg-id c<i> matches channel="c<i>" in the guide. Groups hold 500 channels each, G0
        // to G9, and every channel plays the same stream.
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"c%1\" group-title=\"G%2\",Channel %1\n%3\n")
                    .arg(i)
                    .arg(i / 500)
                    .arg(server.url(QStringLiteral("/live.ts")).toString());
    }
    {
        // The stores are destroyed at the block's end, before the player opens.
        SettingsStore store(SettingsStore::defaultPath());
        ChannelListStore lists(store);
        lists.activate({QStringLiteral("b"), QStringLiteral("/x.m3u"), QStringLiteral("file")}, text,
                       QStringLiteral("G"));
    }

    // Video drawn as the program chooses here; the window composes in software without a GPU.
    PlayerBench::useProgramsDrawing();
    auto root = TestSupport::startRoot();
    Navigator::instance().open<Screen::TvPlayer>();
    auto *player = qobject_cast<TvPlayerPage *>(Navigator::instance().top());
    // Waits up to 120 s. The check that follows is needed because the wait's result is not used
    // and it may have timed out.
    PlayerBench::waitFor([player] { return player && player->ready() && !player->guide().isEmpty(); }, 120000);
    if (!player || player->guide().isEmpty()) {
        std::printf("the guide did not load\n");
        return 1;
    }
    QList<double> opened;
    QList<double> down;
    int moved = 0;
    // One run more than asked: the first is a warm-up whose times are dropped below.
    for (int i = 0; i < runs + 1; ++i) {
        QTest::qWait(200);
        QElapsedTimer clock;
        clock.start();
        send(player, QEvent::KeyPress, Qt::Key_Menu);
        send(player, QEvent::KeyRelease, Qt::Key_Menu);
        // If the guide fails to show within 10 s the loop stops, and the medians cover only the
        // earlier runs.
        if (!PlayerBench::waitFor([] { return shownGuide() != nullptr; }, 10000))
            break;
        GuideView *view = shownGuide();
        // Forces a synchronous paint so the open time includes drawing the guide.
        view->repaint();
        const double openMs = clock.nsecsElapsed() / 1e6;

        const int from = view->grid().row();
        clock.restart();
        for (int k = 0; k < held; ++k) {
            // The first press is not a repeat and the rest are, as a held key sends them, and each
            // is painted before the next.
            send(view, QEvent::KeyPress, Qt::Key_Down, k > 0);
            view->repaint();
        }
        send(view, QEvent::KeyRelease, Qt::Key_Down);
        const double downMs = clock.nsecsElapsed() / 1e6;
        // Overwritten every run, so the printed count is the last run's; exactly 1,000 means no
        // step was lost.
        moved = view->grid().row() - from;
        if (i > 0) {
            opened << openMs;
            down << downMs;
        }
        send(view, QEvent::KeyPress, Qt::Key_Escape);
        send(view, QEvent::KeyRelease, Qt::Key_Escape);
        // Waits for the guide to close so the next Menu press opens it afresh.
        PlayerBench::waitFor([] { return shownGuide() == nullptr; });
    }
    std::printf("guide of %d channels, %lld programmes: Menu key to guide shown, median %.1f ms; a held Down "
                "through %d channels (each step painted), median %.1f ms, focus moved %d rows (%lld runs)\n",
                channels, qlonglong(player->guide().programmeCount()), PlayerBench::median(opened), held, PlayerBench::median(down), moved,
                qlonglong(opened.size()));
    // Releases the window explicitly before main returns.
    root.reset();
    return 0;
}
