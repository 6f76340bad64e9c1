// What a remote user of the movie home waits for, against the loopback media server:
//  - from Right on the tab row onto a library of 1,000 titles to its first page shown and to
//    every card in view drawn with its poster (images fetched, decoded and painted);
//  - Down held (a repeat every 30 ms) through all 1,000 titles: how long it takes, keys that
//    did not move the focus, pages asked more than once, whether the focus left the grid;
//  - resident memory before the grid opened and after the held Down.
//   bench_movie_home [--titles N] [--runs N] [--repeat-ms N]

#include "Drawing.h"
#include "EventLoop.h"
#include "ProcessClock.h"

#include "app/MyApp.h"
#include "controls/FocusList.h"
#include "controls/ImageCache.h"
#include "controls/Navigator.h"
#include "files/Screens.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"
#include "media_server/MovieCard.h"
#include "media_server/MovieGrids.h"
#include "media_server/MovieHomePage.h"
#include "player/MpvLibrary.h"
#include "support/LoopbackMediaServer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using BenchLoop::waitFor;

void key(int k, bool repeat, QEvent::Type type = QEvent::KeyPress)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    QKeyEvent e(type, k, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &e);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program runs: one malloc arena.
    MpvLibrary::useOneAllocatorArena();
    QApplication app(argc, argv);
    int titles = 1000;
    int runs = 5;
    int repeatMs = 30;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--titles"_s)
            titles = args[i + 1].toInt();
        else if (args[i] == u"--runs"_s)
            runs = args[i + 1].toInt();
        else if (args[i] == u"--repeat-ms"_s)
            repeatMs = args[i + 1].toInt();
    }
    TestSupport::isolateStandardPaths();
    TestSupport::removeStore();
    LoopbackMediaServer server(LoopbackMediaServer::Dialect::Emby);
    server.populate(48);
    const QString films = server.addLibrary(u"Films"_s, u"movies"_s);
    server.addMovies(films, titles, u"Film"_s);
    if (!server.start())
        return 1;

    NetworkFolder source;
    {
        const NetworkFolder form = MediaServerForm::check(u"Emby"_s, {}, u"http://"_s, server.address(),
                                                          LoopbackMediaServer::userName, LoopbackMediaServer::password)
                                       .record;
        bool done = false;
        QObject context;
        MediaServerApi::signIn(form, {u"bench-device"_s, u"1.0.0"_s}, &context,
                               [&](const MediaServerApi::Outcome &, const NetworkFolder &r) {
                                   source = r;
                                   done = true;
                               });
        if (!waitFor([&] { return done; }, 10000) || source.token.value_or(QString()).isEmpty())
            return 1;
    }
    source.type = u"Movie"_s;

    // Video drawn as the program chooses here; the window composes in software without a GPU.
    PlayerBench::useProgramsDrawing();
    auto root = TestSupport::startRoot();
    auto &nav = Navigator::instance();
    std::vector<double> firstPage, postersShown;
    int shownCards = 0;
    double rssBefore = 0;
    MovieHomePage *page = nullptr;
    for (int run = 0; run < runs; ++run) {
        ImageCache::instance().clear();
        nav.open<Screen::MovieHome>(source);
        page = qobject_cast<MovieHomePage *>(nav.top());
        if (!page || !waitFor([&] { return page->loaded() && page->currentGrid() && page->currentGrid()->loaded(); }, 10000))
            return 1;
        // The library tabs stand at 2 (Movies), 3 (Shows) and 4 (Films).
        page->tabRow()->setCurrentIndex(3, true);
        page->setCurrentTab(3, true);
        waitFor([] { return false; }, 200);
        if (run == runs - 1)
            rssBefore = residentMiB();
        QElapsedTimer t;
        t.start();
        key(Qt::Key_Right, false);
        key(Qt::Key_Right, false, QEvent::KeyRelease);
        MovieGridBase *grid = page->grid(4);
        if (!grid || !waitFor([&] { return grid->items().size() >= 48; }, 10000))
            return 1;
        firstPage.push_back(t.nsecsElapsed() / 1e6);
        // Every card now in the list's view drawn with its poster (or its placeholder).
        auto allDrawn = [&] {
            const QRect view(QPoint(0, grid->list()->verticalScrollBar()->value()), grid->list()->viewport()->size());
            int n = 0;
            for (int i = 0; i < grid->list()->count(); ++i) {
                if (!grid->list()->cellRect(i).intersects(view))
                    continue;
                auto *card = static_cast<MovieCardBase *>(grid->list()->cellAt(i));
                if (!card || !(card->hasPicture() || card->showsPlaceholder()))
                    return false;
                ++n;
            }
            shownCards = n;
            return n > 0;
        };
        if (!waitFor(allDrawn, 10000))
            return 1;
        QCoreApplication::processEvents();
        postersShown.push_back(t.nsecsElapsed() / 1e6);
        if (run < runs - 1)
            nav.pop();
    }
    std::printf("tab switch to a library of %d titles, median of %d: first page (48 titles) shown %.1f ms; "
                "all %d cards in view drawn with posters %.1f ms\n",
                titles, runs, median(firstPage), shownCards, median(postersShown));

    // Down held through the grid.
    MovieGridBase *grid = page->grid(4);
    server.clearRequests();
    key(Qt::Key_Down, false);
    key(Qt::Key_Down, false, QEvent::KeyRelease);
    const int columns = grid->columns();
    const int lastRow = (titles - 1) / columns;
    int sent = 0;
    int stuck = 0;
    bool left = false;
    QElapsedTimer held;
    held.start();
    key(Qt::Key_Down, false);
    while (grid->list()->currentIndex() / columns < lastRow && held.elapsed() < 120000) {
        const int before = grid->list()->currentIndex();
        QTest::qWait(repeatMs);
        key(Qt::Key_Down, true, QEvent::KeyRelease);
        key(Qt::Key_Down, true);
        ++sent;
        QCoreApplication::processEvents();
        if (grid->list()->currentIndex() == before)
            ++stuck;
        if (!grid->list()->isAncestorOf(QApplication::focusWidget()))
            left = true;
    }
    key(Qt::Key_Down, false, QEvent::KeyRelease);
    const double heldMs = held.nsecsElapsed() / 1e6;
    waitFor([&] { return !grid->loading(); }, 5000);
    QStringList starts;
    for (const auto &r : server.requests()) {
        if (r.queryValue(u"ParentId"_s) == films)
            starts << r.queryValue(u"StartIndex"_s);
    }
    const int distinct = int(QSet<QString>(starts.begin(), starts.end()).size());
    std::printf("held Down through %d titles (%d rows, a repeat every %d ms): %.0f ms, %d repeats, "
                "%d repeats that did not move the focus, %lld page requests (%d distinct), focus left the grid: %s\n",
                titles, lastRow + 1, repeatMs, heldMs, sent, stuck, static_cast<long long>(starts.size()), distinct,
                left ? "yes" : "no");
    waitFor([] { return false; }, 500);
    std::printf("resident memory: %.1f MiB before the grid opened, %.1f MiB after the held Down "
                "(image cache %.1f MiB)\n",
                rssBefore, residentMiB(), ImageCache::instance().cachedBytes() / 1048576.0);
    return 0;
}
