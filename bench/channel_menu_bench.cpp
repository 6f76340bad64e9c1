// The channel menu of a long list: time from Select's release in the live player to the menu
// shown (its rows laid out and painted), and to the logos of the rows in view, with 5,000
// channels in one group, each with a logo from a loopback server. Prints the medians.
#include "Drawing.h"
#include "EventLoop.h"
#include "app/MyApp.h"
#include "atv/Menu.h"
#include "atv/MenuRow.h"
#include "atv/Screens.h"
#include "atv/TvPlayerPage.h"
#include "controls/FocusList.h"
#include "controls/ImageCache.h"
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
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

Menu *shownMenu()
{
    QWidget *overlay = Navigator::instance().topOverlay();
    Menu *menu = overlay ? overlay->findChild<Menu *>() : nullptr;
    return menu && menu->isVisible() ? menu : nullptr;
}

void key(QWidget *to, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    const int channels = 5000;
    TestSupport::isolateStandardPaths();
    Global::instance().videoOutput = QStringLiteral("null");
    Global::instance().audioOutput = QStringLiteral("null");
    LoopbackHttpServer server;
    server.start();
    server.serveFile(QStringLiteral("/live.ts"), MediaFixtures::instance().longTransportStream(), "video/mp2t");
    for (int i = 0; i < 100; ++i) {
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(QColor::fromHsv(i * 3, 200, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        server.setBody(QStringLiteral("/logos/%1.png").arg(i), png, "image/png");
    }
    QString text = QStringLiteral("#EXTM3U url-logos=\"%1\"\n").arg(server.url(QStringLiteral("/logos/")).toString());
    for (int i = 0; i < channels; ++i) {
        text += QStringLiteral("#EXTINF:-1 tvg-logo=\"%1.png\" group-title=\"All\",Channel %2\n%3\n")
                    .arg(i % 100)
                    .arg(i)
                    .arg(server.url(QStringLiteral("/live.ts")).toString());
    }
    {
        SettingsStore store(SettingsStore::defaultPath());
        ChannelListStore lists(store);
        lists.activate({QStringLiteral("b"), QStringLiteral("/x.m3u"), QStringLiteral("file")}, text,
                       QStringLiteral("G"));
        // The player opens in the middle of the list.
        lists.storePlayingPosition(1, channels / 2);
    }

    // Video drawn as the program chooses here; the window composes in software without a GPU.
    PlayerBench::useProgramsDrawing();
    auto root = TestSupport::startRoot();
    Navigator::instance().open<Screen::TvPlayer>();
    auto *player = qobject_cast<TvPlayerPage *>(Navigator::instance().top());
    BenchLoop::waitFor([player] { return player && player->ready(); }, 10000);
    QList<double> shown;
    QList<double> logos;
    for (int i = 0; i < runs + 1; ++i) {
        ImageCache::instance().clear();
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        key(player, Qt::Key_Select);
        Menu *menu = nullptr;
        BenchLoop::waitFor([&menu] { return (menu = shownMenu()) != nullptr; }, 10000);
        if (!menu)
            break;
        menu->repaint();
        const double shownMs = clock.nsecsElapsed() / 1e6;
        // The rows in view around the playing channel, with their pictures (asked for afresh each
        // time: the list makes and drops rows as it scrolls).
        const auto logosInView = [menu, channels] {
            for (int row = channels / 2 - 5; row <= channels / 2 + 5; ++row) {
                if (!menu->channelRow(row)->logoShown())
                    return false;
            }
            return true;
        };
        BenchLoop::waitFor(logosInView, int(qMax<qint64>(0, 10000 - clock.elapsed())));
        const double logosMs = clock.nsecsElapsed() / 1e6;
        if (i > 0) {
            shown << shownMs;
            logos << logosMs;
        }
        key(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Escape);
        BenchLoop::waitFor([] { return shownMenu() == nullptr; }, int(qMax<qint64>(0, 15000 - clock.elapsed())));
    }
    std::printf("channel menu of %d channels with logos: Select to shown, median %.1f ms; to the logos in view, "
                "median %.1f ms (%lld runs, image cache emptied before each)\n",
                channels, median(shown), median(logos), qlonglong(shown.size()));
    root.reset();
    return 0;
}
