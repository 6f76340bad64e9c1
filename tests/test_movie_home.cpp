#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "controls/FailurePanel.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/ImageCache.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "core/MediaServerApi.h"
#include "core/SourceStore.h"
#include "files/LibrarySettingPage.h"
#include "media_server/MovieCard.h"
#include "media_server/MovieGrids.h"
#include "media_server/MovieDetailPage.h"
#include "media_server/MovieHomePage.h"
#include "media_server/MovieSearchPage.h"
#include "media_server/SeriesDetailPage.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "player/MediaEngine.h"
#include "support/MediaFixtures.h"
#include "models/EventBus.h"
#include "support/LoopbackMediaServer.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QBuffer>
#include <QLineEdit>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;
using Dialect = LoopbackMediaServer::Dialect;

namespace {

QStringList tabNames(const MovieHomePage *page)
{
    QStringList names;
    for (const Item &t : page->tabs())
        names << t.name.value_or(QString());
    return names;
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The movie home of a media-server source, driven by keys as a remote does, against the
// loopback media server in both dialects.
class MovieHomeTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tabsFromHomeRoute_data() { dialects(); }
    void tabsFromHomeRoute();
    void opensFromSourcesScreen();
    void focusAreaKeys();
    void pagingOnHeldDown_data() { dialects(); }
    void pagingOnHeldDown();
    void sortReloadsFromFirstPageAndIsStored();
    void favouritesLoadedOnce();
    void resumeRow_data() { dialects(); }
    void resumeRow();
    void resumeCardPlaysAndRowReloads_data() { dialects(); }
    void resumeCardPlaysAndRowReloads();
    void nextUpRowAndMarks_data() { dialects(); }
    void nextUpRowAndMarks();
    void changesShowOnReturn();
    void changesFromSearchShowOnReturn();
    void failedLoads_data();
    void failedLoads();
    void silentServerBackCancels();
    void gridPageFailureKeepsTitles();
    void postersBadAndBounded();
    void chineseTexts();

private:
    void dialects();
    NetworkFolder signIn(LoopbackMediaServer &server);
    // Stores source as the Movies area's current one and opens it from the home screen.
    MovieHomePage *openFromHome(const NetworkFolder &source);
    MovieHomePage *openLoaded(LoopbackMediaServer &server);
    // StartIndex of every page request of a library, in order.
    QStringList pageStarts(const LoopbackMediaServer &server, const QString &libraryId) const;

    std::unique_ptr<MyApp> m_root;
};

void MovieHomeTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
}

void MovieHomeTest::init()
{
    TestSupport::removeStore();
    ImageCache::instance().clear();
    m_root = TestSupport::startRoot();
}

void MovieHomeTest::cleanup()
{
    m_root.reset();
}

void MovieHomeTest::dialects()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::newRow("Emby") << Dialect::Emby;
    QTest::newRow("Jellyfin") << Dialect::Jellyfin;
}

NetworkFolder MovieHomeTest::signIn(LoopbackMediaServer &server)
{
    return server.signedInSource();
}

MovieHomePage *MovieHomeTest::openFromHome(const NetworkFolder &source)
{
    ScreenSteps::storeMovieSource(source);
    return ScreenSteps::pressMovies();
}

MovieHomePage *MovieHomeTest::openLoaded(LoopbackMediaServer &server)
{
    auto *page = openFromHome(signIn(server));
    [&] {
        QVERIFY(page);
        QTRY_VERIFY(page->loaded());
        QTRY_VERIFY(page->currentGrid() && page->currentGrid()->loaded());
    }();
    return page;
}

QStringList MovieHomeTest::pageStarts(const LoopbackMediaServer &server, const QString &libraryId) const
{
    QStringList starts;
    for (const auto &r : server.requests()) {
        if (r.queryValue(u"ParentId"_s) == libraryId)
            starts << r.queryValue(u"StartIndex"_s);
    }
    return starts;
}

// Movies on the home screen opens the movie home of the stored source: Favorites, Resume and
// one tab per movie or series library (the music library gets none), starting on the first
// library, whose first page is asked for in the source's dialect.
void MovieHomeTest::tabsFromHomeRoute()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate();
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    QCOMPARE(tabNames(page), (QStringList{u"Favorites"_s, u"Resume"_s, u"Movies"_s, u"Shows"_s}));
    QCOMPARE(page->currentTab(), 2);
    QTRY_COMPARE(focused(), page->tabRow()->cellAt(2));
    QCOMPARE(page->area(), MovieHomePage::Area::Tab);
    QCOMPARE(page->currentGrid()->items().size(), 48);
    QCOMPARE(page->titleBar()->title(), QString());
    QVERIFY(page->actionButton(MovieHomePage::Search));

    const auto views = server.requests(dialect == Dialect::Emby ? u"/Users/%1/Views"_s.arg(server.userId())
                                                                : u"/UserViews"_s);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0].status, 200);
    QCOMPARE(pageStarts(server, server.libraryId(u"Movies"_s)), QStringList{u"0"_s});
    for (const auto &r : server.requests()) {
        // Posters may still be on their way.
        QVERIFY2(r.status == 200 || r.path.contains(u"/Images/"_s), qPrintable(r.path));
        QCOMPARE(r.path.startsWith(u"/emby/"_s), dialect == Dialect::Emby);
    }
}

// The Movies sources screen opened from home opens a media-server source's movie home in
// its place.
void MovieHomeTest::opensFromSourcesScreen()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    SourceStore(*Global::instance().pref).saveSources(SourceStore::Area::Movie, {source});
    Navigator::instance().open<Screen::MoviesSources>();
    auto *sources = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
    QVERIFY(sources);
    QTRY_COMPARE(sources->sources().size(), 1);
    sources->list()->setCurrentIndex(0);
    press(Qt::Key_Select);
    MovieHomePage *page = nullptr;
    QTRY_VERIFY(page = qobject_cast<MovieHomePage *>(Navigator::instance().top()));
    QCOMPARE(Navigator::instance().depth(), 2);
    QTRY_COMPARE(page->tabs().size(), 4);
}

// The focus areas by remote: the tab row switches tabs (and stops at both ends), Up goes to
// the title bar's buttons, Down from there back to the tabs, Down from the tabs into the
// grid, where the cards keep the focus at the grid's sides and Up on the top row returns to
// the tabs, so Left then switches the tab. A card opens its movie or series page. Back in the
// grid returns to the tab row with the grid at its top; Back on the tab row closes the screen.
void MovieHomeTest::focusAreaKeys()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(50);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    using Area = MovieHomePage::Area;
    press(Qt::Key_Right);
    QCOMPARE(page->currentTab(), 3);
    press(Qt::Key_Right);
    QCOMPARE(page->currentTab(), 3);
    QCOMPARE(focused(), page->tabRow()->cellAt(3));
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Left);
    QCOMPARE(page->currentTab(), 0);
    QCOMPARE(focused(), page->tabRow()->cellAt(0));
    press(Qt::Key_Right);
    press(Qt::Key_Right);

    // Title bar buttons: Up lands on Search, which opens the search of this source; Switch
    // to its left, Sort to its right, the ends hold.
    press(Qt::Key_Up);
    QCOMPARE(page->area(), Area::Setting);
    QCOMPARE(focused(), page->actionButton(MovieHomePage::Search));
    press(Qt::Key_Select);
    MovieSearchPage *search = nullptr;
    QTRY_VERIFY(search = qobject_cast<MovieSearchPage *>(Navigator::instance().top()));
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);
    QTRY_COMPARE(focused(), page->actionButton(MovieHomePage::Search));
    press(Qt::Key_Left);
    QCOMPARE(focused(), page->actionButton(MovieHomePage::SwitchLine));
    press(Qt::Key_Left);
    QCOMPARE(focused(), page->actionButton(MovieHomePage::SwitchLine));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->actionButton(MovieHomePage::Sort));
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->actionButton(MovieHomePage::Sort));
    press(Qt::Key_Down);
    QCOMPARE(page->area(), Area::Tab);
    QCOMPARE(focused(), page->tabRow()->cellAt(2));

    // Into the grid: 50 titles make 8 full rows and a last row of two.
    MovieGridBase *grid = page->currentGrid();
    press(Qt::Key_Down);
    QCOMPARE(page->area(), Area::Content);
    QCOMPARE(focused(), grid->list()->cellAt(0));
    press(Qt::Key_Left);
    QCOMPARE(focused(), grid->list()->cellAt(0));
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Right);
    QCOMPARE(grid->list()->currentIndex(), 5);
    press(Qt::Key_Right);
    QCOMPARE(grid->list()->currentIndex(), 5);
    QCOMPARE(page->area(), Area::Content);
    for (int i = 0; i < 7; ++i)
        press(Qt::Key_Down);
    QCOMPARE(grid->list()->currentIndex(), 47);
    QTRY_COMPARE(grid->items().size(), 50);
    press(Qt::Key_Down);
    QCOMPARE(grid->list()->currentIndex(), 49);
    press(Qt::Key_Down);
    QCOMPARE(grid->list()->currentIndex(), 49);
    press(Qt::Key_Right);
    QCOMPARE(grid->list()->currentIndex(), 49);
    QCOMPARE(page->area(), Area::Content);
    QVERIFY(grid->list()->verticalScrollBar()->value() > 0);

    // Back: the tab row, the grid at its top; a second Back closes the screen.
    press(Qt::Key_Escape);
    QCOMPARE(page->area(), Area::Tab);
    QCOMPARE(focused(), page->tabRow()->cellAt(2));
    QTRY_COMPARE(grid->list()->verticalScrollBar()->value(), 0);

    // Up on the top row hands the focus to the tab row; Left there switches the tab.
    press(Qt::Key_Down);
    QTRY_COMPARE(focused(), grid->list()->cellAt(0));
    press(Qt::Key_Right);
    press(Qt::Key_Up);
    QTRY_COMPARE(focused(), page->tabRow()->cellAt(2));
    QCOMPARE(page->area(), Area::Tab);
    press(Qt::Key_Left);
    QCOMPARE(page->currentTab(), 1);
    press(Qt::Key_Right);

    // Select on a movie's card opens its detail page; Back returns to the card.
    press(Qt::Key_Down);
    QTRY_COMPARE(page->area(), Area::Content);
    QWidget *card = focused();
    press(Qt::Key_Select);
    MovieDetailPage *detail = nullptr;
    QTRY_VERIFY(detail = qobject_cast<MovieDetailPage *>(Navigator::instance().top()));
    QCOMPARE(detail->item().name, grid->items().at(grid->list()->indexOf(card)).name);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);
    QTRY_COMPARE(focused(), card);

    // On the series tab a card opens the series page.
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    QTRY_VERIFY(page->currentGrid()->loaded());
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(qobject_cast<SeriesDetailPage *>(Navigator::instance().top()));
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);

    press(Qt::Key_Escape);
    QCOMPARE(Navigator::instance().top(), page);
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
}

// A library of 96 titles, Down held through the grid: pages 1, 2 and 3 asked once each (the
// third is empty and ends the paging), no key lost, the focus never leaving the grid.
void MovieHomeTest::pagingOnHeldDown()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(96);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    auto *grid = qobject_cast<MovieGrideView *>(page->currentGrid());
    QVERIFY(grid);
    press(Qt::Key_Down);
    QCOMPARE(focused(), grid->list()->cellAt(0));
    TestSupport::hold(Qt::Key_Down, 3000);
    QTRY_VERIFY(!grid->loading());
    QCOMPARE(grid->items().size(), 96);
    QCOMPARE(grid->list()->currentIndex(), 90);
    QVERIFY(grid->list()->isAncestorOf(focused()));
    TestSupport::hold(Qt::Key_Down, 500);
    QTest::qWait(200);
    QCOMPARE(pageStarts(server, server.libraryId(u"Movies"_s)), (QStringList{u"0"_s, u"48"_s, u"96"_s}));
    QVERIFY(!grid->paging().hasMore());
    // The rows of the home (resume, next up) ask for their own 24.
    for (const auto &r : server.requests()) {
        if (!r.path.endsWith(u"/Resume"_s) && !r.path.endsWith(u"/NextUp"_s))
            QCOMPARE(r.queryValue(u"Limit"_s).isEmpty() || r.queryValue(u"Limit"_s) == u"48"_s, true);
    }
}

// A sort chosen in the menu (after paging) reloads the grid from page 1 in that order, is
// stored, and is the menu's current entry when the home is opened again.
void MovieHomeTest::sortReloadsFromFirstPageAndIsStored()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(96);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    const NetworkFolder source = page->source();
    auto *grid = qobject_cast<MovieGrideView *>(page->currentGrid());
    press(Qt::Key_Down);
    TestSupport::hold(Qt::Key_Down, 1500);
    QTRY_COMPARE(grid->items().size(), 96);
    press(Qt::Key_Escape);
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->actionButton(MovieHomePage::Sort));
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    QCOMPARE(focused()->objectName(), u"sortEntry1"_s);
    press(Qt::Key_Down);
    server.clearRequests();
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QTRY_COMPARE(grid->sort(), u"2"_s);
    QTRY_COMPARE(grid->items().size(), 48);
    const QString movies = server.libraryId(u"Movies"_s);
    QCOMPARE(pageStarts(server, movies), QStringList{u"0"_s});
    const auto sent = server.requests(u"/Items"_s);
    QCOMPARE(sent.last().queryValue(u"SortBy"_s), u"DateCreated,SortName"_s);
    QCOMPARE(sent.last().queryValue(u"SortOrder"_s), u"Descending"_s);
    QCOMPARE(Global::instance().pref->text(StoreKeys::mediaMovieSort), u"2"_s);
    QCOMPARE(page->sort(), u"2"_s);

    // The next scroll to the end asks for page 2.
    grid->focusCard();
    TestSupport::hold(Qt::Key_Down, 600);
    QTRY_COMPARE(pageStarts(server, movies), (QStringList{u"0"_s, u"48"_s}));

    // Opened again: the stored order.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    server.clearRequests();
    MovieHomePage *again = openFromHome(source);
    QTRY_VERIFY(again && again->currentGrid() && again->currentGrid()->loaded());
    QCOMPARE(again->sort(), u"2"_s);
    QCOMPARE(server.requests(u"/Items"_s).first().queryValue(u"SortBy"_s), u"DateCreated,SortName"_s);
}

// The favourites are asked for once, however often their tab is shown, and a sort change
// does not ask again (they come in one fixed order).
void MovieHomeTest::favouritesLoadedOnce()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(10);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    auto favourites = [&] {
        int n = 0;
        for (const auto &r : server.requests())
            n += r.queryValue(u"Filters"_s) == u"IsFavorite"_s;
        return n;
    };
    QCOMPARE(favourites(), 0);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    QTRY_VERIFY(page->currentGrid()->loaded());
    QStringList names;
    for (const Item &i : page->currentGrid()->items())
        names << i.name.value_or(QString()) + u'/' + i.type.value_or(QString());
    QCOMPARE(names, (QStringList{u"Lost/Series"_s, u"Movie 0001/Movie"_s, u"Movie 0003/Movie"_s}));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    emit page->sortChosen(u"3"_s);
    QTest::qWait(300);
    QCOMPARE(favourites(), 1);
}

// The resume row: landscape cards, an episode named after its series with the season on
// line one and its number run together with its name on line two; a movie shows its year.
void MovieHomeTest::resumeRow()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(10);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    press(Qt::Key_Left);
    auto *grid = qobject_cast<MovieGrideView2 *>(page->currentGrid());
    QVERIFY(grid);
    QTRY_VERIFY(grid->loaded());
    QStringList lines;
    for (const Item &i : grid->items())
        lines << MovieCard2::firstLine(i) + u'|' + MovieCard2::secondLine(i);
    // The episode's number and its name apart, also for a name that starts with a figure.
    QVERIFY2(lines.contains(u"Lost Season 1|3. Pilot"_s), qPrintable(lines.join(u", "_s)));
    QCOMPARE(MovieCard2::secondLine({.year = u"Six 六"_s, .indexNumber = 6}), u"6. Six 六"_s);
    QVERIFY2(lines.contains(u"Movie 0002 |1976"_s), qPrintable(lines.join(u", "_s)));
    // Once for the row, once as the home opened to leave its titles out of next up.
    const auto resume = server.requests(dialect == Dialect::Emby ? u"/Items/Resume"_s : u"/UserItems/Resume"_s);
    QCOMPARE(resume.size(), 2);
    for (const auto &r : resume)
        QCOMPARE(r.queryValue(u"Limit"_s), u"24"_s);
    press(Qt::Key_Down);
    QTRY_VERIFY(qobject_cast<MovieCard2 *>(focused()));
    QCOMPARE(grid->columns(), 4);
    // The focused card is blue; its progress bar still shows (white): a column through the
    // watched part holds white pixels, none else near white there.
    auto *focusedCard = qobject_cast<MovieCard2 *>(focused());
    QVERIFY(focusedCard->item().playedFraction > 0.2);
    const auto barShows = [focusedCard] {
        const QImage shot = focusedCard->grab().toImage();
        const int x = shot.width() / 8;
        for (int y = 0; y < shot.height(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 230 && c.green() > 230 && c.blue() > 230)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(barShows());
    // A title with a backdrop shows it, asked for with the backdrop's own tag.
    const int started = int(std::find_if(grid->items().begin(), grid->items().end(), [](const Item &i) {
                                return i.name == u"Movie 0002"_s;
                            }) - grid->items().begin());
    auto *card = static_cast<MovieCardBase *>(grid->list()->cellAt(started));
    QVERIFY(card);
    QCOMPARE(card->pictureUrl().path().section(u'/', -2), u"Images/Backdrop"_s);
    QCOMPARE(QUrlQuery(card->pictureUrl()).queryItemValue(u"tag"_s), u"back-started"_s);
}

// Select on a resume card plays at once from the saved point: an episode with the episodes of
// its season (asked with the resume row's request) at its own index, titled "<series>
// <season>: <episode>"; a movie alone. Back from the player reloads the row.
void MovieHomeTest::resumeCardPlaysAndRowReloads()
{
    QFETCH(Dialect, dialect);
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    QVERIFY2(!MediaFixtures::instance().longVideo().isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
    LoopbackMediaServer server(dialect);
    server.populate(10);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    server.entry(server.idOf(u"Pilot"_s))->positionTicks = 300000001;
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    press(Qt::Key_Left);
    auto *grid = qobject_cast<MovieGrideView2 *>(page->currentGrid());
    QVERIFY(grid);
    QTRY_VERIFY(grid->loaded());
    const auto &items = grid->items();
    const int pilot = int(std::find_if(items.begin(), items.end(), [&](const Item &i) {
                              return i.id == server.idOf(u"Pilot"_s);
                          }) - items.begin());
    QVERIFY(pilot < items.size());
    const int movie = pilot == 0 ? 1 : 0;
    const ServerPlayback moviePlayback = MovieGrideView2::playbackOf(items.at(movie), page->source());
    QCOMPARE(moviePlayback.title, u"Movie 0002"_s);
    QCOMPARE(moviePlayback.startMs, qint64(1200001));

    press(Qt::Key_Down);
    grid->list()->setCurrentIndex(pilot, true);
    const qsizetype resumeLoads = server.requests(u"/Resume"_s).size();
    press(Qt::Key_Select);
    ServerVideoPlayerPage *player = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(player = qobject_cast<ServerVideoPlayerPage *>(Navigator::instance().top()), 10000);
    QCOMPARE(player->titleText(), u"Lost Season 1: Pilot"_s);
    QStringList names;
    for (const Item &i : player->items())
        names << i.name.value_or(QString());
    QCOMPARE(names, (QStringList{u"Opening"_s, u"Second"_s, u"Pilot"_s, u"Fourth"_s}));
    QCOMPARE(player->currentIndex(), 2);
    // The season's list (the player later asks for the episode after Pilot on its own).
    QList<LoopbackMediaServer::Request> episodes;
    for (const auto &r : server.requests(u"/Episodes"_s)) {
        if (r.queryValue(u"StartItemId"_s).isEmpty())
            episodes << r;
    }
    QCOMPARE(episodes.size(), 1);
    QCOMPARE(episodes[0].queryValue(u"SeasonId"_s), items.at(pilot).seasonId.value_or(QString()));
    // Jellyfin knows none of these item fields (and returns them anyway).
    QCOMPARE(episodes[0].query.hasQueryItem(u"Fields"_s), dialect == Dialect::Emby);
    if (dialect == Dialect::Emby)
        QCOMPARE(episodes[0].queryValue(u"Fields"_s), u"BasicSyncInfo,RunTimeTicks,CommunityRating,ProductionYear,EndDate,Container"_s);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QVERIFY(player->engine()->position().value_or(std::chrono::milliseconds(0)).count() >= 29000);

    // A slow stop: the row waits for its answer, so that it shows what the stop reported.
    server.setDelay(u"/Sessions/Playing/Stopped"_s, 600);
    QPointer<ServerVideoPlayerPage> gone(player);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
    QCOMPARE(Navigator::instance().top(), page);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests(u"/Resume"_s).size(), resumeLoads + 1, 10000);
    const auto stops = server.requests(u"/Sessions/Playing/Stopped"_s);
    QCOMPARE(stops.size(), 1);
    const qint64 after = server.requests(u"/Resume"_s).last().receivedMs - stops.first().receivedMs;
    QVERIFY2(after >= 550, qPrintable(QString::number(after)));
    QTRY_VERIFY(!grid->loading());
    QTRY_VERIFY(qobject_cast<MovieCard2 *>(focused()));
}

// With episodes watched, "Next up" follows Resume (the first library still opens first) with
// the next episode of each series, less what Resume holds; its card plays like a resume card.
// The library shows a watched tick and a series' count of unwatched episodes.
void MovieHomeTest::nextUpRowAndMarks()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(10);
    for (const QString &name : {u"Opening"_s, u"Second"_s, u"Secrets"_s, u"Movie 0001"_s})
        server.setPlayed(server.idOf(name), true);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    QStringList tabs;
    for (const Item &tab : page->tabs())
        tabs << tab.name.value_or(QString());
    QCOMPARE(tabs, (QStringList{u"Favorites"_s, u"Resume"_s, u"Next up"_s, u"Movies"_s, u"Shows"_s}));
    QCOMPARE(page->currentTab(), 3);
    auto *movies = page->currentGrid();
    QCOMPARE(MovieCard::markOf(movies->items().at(0)), QString(Icons::check));
    QVERIFY(MovieCard::markOf(movies->items().at(1)).isEmpty());
    QVERIFY(qobject_cast<MovieCard *>(movies->list()->cellAt(0))->accessibleName().endsWith(u"watched"_s));
    QCOMPARE(server.requests(u"/Shows/NextUp"_s).size(), 1);

    press(Qt::Key_Left);
    QCOMPARE(page->currentTab(), 2);
    auto *grid = qobject_cast<MovieGrideView2 *>(page->currentGrid());
    QVERIFY(grid);
    QTRY_VERIFY(grid->loaded());
    QStringList lines;
    for (const Item &i : grid->items())
        lines << MovieCard2::firstLine(i) + u'|' + MovieCard2::secondLine(i);
    // Lost's next, Pilot, is half watched: it stays in Resume alone.
    QCOMPARE(lines, (QStringList{u"Dark Season 1|2. Lies"_s}));
    press(Qt::Key_Down);
    QTRY_VERIFY(qobject_cast<MovieCard2 *>(focused()));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(page->currentTab(), 2);
    QCOMPARE(grid->list()->currentIndex(), 0);

    press(Qt::Key_Up);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(page->currentTab(), 4);
    auto *shows = page->currentGrid();
    QTRY_VERIFY(shows->loaded());
    QStringList counts;
    for (const Item &i : shows->items())
        counts << *i.name + u' ' + MovieCard::markOf(i);
    QCOMPARE(counts, (QStringList{u"Bluey 1"_s, u"Dark 1"_s, u"Lost 5"_s}));
}

// What is changed on a detail page shows when the user comes back: after watching a movie
// its page offers to resume (the start dialog), and the movie home's Favorites and Resume
// tabs, loaded before, show the new mark and the movie started.
void MovieHomeTest::changesShowOnReturn()
{
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    QVERIFY2(!MediaFixtures::instance().longVideo().isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(10);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    const auto namesOf = [](MovieGridBase *grid) {
        QStringList names;
        for (const Item &i : grid->items())
            names << i.name.value_or(QString());
        return names;
    };
    // Resume and Favorites loaded first, then back to the library.
    press(Qt::Key_Left);
    QTRY_VERIFY(page->grid(1) && page->grid(1)->loaded());
    press(Qt::Key_Left);
    QTRY_VERIFY(page->grid(0) && page->grid(0)->loaded());
    QVERIFY(!namesOf(page->grid(0)).contains(u"Movie 0005"_s));
    QVERIFY(!namesOf(page->grid(1)).contains(u"Movie 0005"_s));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(page->currentTab(), 2);
    press(Qt::Key_Down);
    page->currentGrid()->list()->setCurrentIndex(4, true);
    press(Qt::Key_Select);
    MovieDetailPage *detail = nullptr;
    QTRY_VERIFY(detail = qobject_cast<MovieDetailPage *>(Navigator::instance().top()));
    QTRY_VERIFY(detail->loaded());
    QCOMPARE(detail->item().name, u"Movie 0005"_s);
    QCOMPARE(detail->resumeTicks(), 0);

    QTRY_COMPARE(focused(), detail->playButton());
    press(Qt::Key_Right);
    press(Qt::Key_Select);
    QTRY_VERIFY(server.entry(server.idOf(u"Movie 0005"_s))->favorite);
    press(Qt::Key_Left);
    press(Qt::Key_Select);
    ServerVideoPlayerPage *player = nullptr;
    QTRY_VERIFY(player = qobject_cast<ServerVideoPlayerPage *>(Navigator::instance().top()));
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->position().value_or(std::chrono::milliseconds(0)).count() >= 1500, 15000);
    QPointer<ServerVideoPlayerPage> gone(player);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
    QCOMPARE(Navigator::instance().top(), detail);
    QTRY_VERIFY_WITH_TIMEOUT(detail->resumeTicks() >= 10000000, 10000);
    QCOMPARE(focused(), detail->playButton());
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(Navigator::instance().top(), detail);

    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);
    press(Qt::Key_Escape);
    QTRY_COMPARE(page->area(), MovieHomePage::Area::Tab);
    press(Qt::Key_Left);
    QTRY_VERIFY(namesOf(page->grid(1)).contains(u"Movie 0005"_s));
    press(Qt::Key_Left);
    QTRY_VERIFY(namesOf(page->grid(0)).contains(u"Movie 0005"_s));
    QCOMPARE(page->currentTab(), 0);
}

// A favourite marked on a title found by the search shows in the movie home's Favorites,
// loaded before, once the user is back.
void MovieHomeTest::changesFromSearchShowOnReturn()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(10);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    press(Qt::Key_Left);
    QTRY_VERIFY(page->grid(1) && page->grid(1)->loaded());
    press(Qt::Key_Left);
    QTRY_VERIFY(page->grid(0) && page->grid(0)->loaded());
    const auto favourites = [&] {
        QStringList names;
        for (const Item &i : page->grid(0)->items())
            names << i.name.value_or(QString());
        return names;
    };
    QVERIFY(!favourites().contains(u"Movie 0005"_s));

    page->actionButton(MovieHomePage::Search)->click();
    MovieSearchPage *search = nullptr;
    QTRY_VERIFY(search = qobject_cast<MovieSearchPage *>(Navigator::instance().top()));
    QTRY_COMPARE(focused(), search->field());
    QTest::keyClicks(search->field(), u"Movie 0005"_s);
    press(Qt::Key_Return);
    QTRY_VERIFY(search->searched());
    QCOMPARE(search->items().size(), 1);
    search->results()->setCurrentIndex(0, true);
    press(Qt::Key_Select);
    MovieDetailPage *detail = nullptr;
    QTRY_VERIFY(detail = qobject_cast<MovieDetailPage *>(Navigator::instance().top()));
    QTRY_VERIFY(detail->loaded());
    detail->favoriteButton()->click();
    QTRY_VERIFY(server.entry(server.idOf(u"Movie 0005"_s))->favorite);

    Navigator::instance().pop();
    QTRY_COMPARE(Navigator::instance().top(), search);
    Navigator::instance().pop();
    QTRY_COMPARE(Navigator::instance().top(), page);
    QTRY_VERIFY(favourites().contains(u"Movie 0005"_s));
}

void MovieHomeTest::failedLoads_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("fault");   // a status with its body
    QTest::addColumn<QString>("reason");
    QTest::newRow("500") << Dialect::Emby << u"500"_s << u"The server answered HTTP 500"_s;
    QTest::newRow("not JSON") << Dialect::Jellyfin << u"html"_s << u"The server's reply cannot be read"_s;
    QTest::newRow("Items a text") << Dialect::Emby << u"items"_s << u"The server's reply cannot be read"_s;
}

// The libraries cannot be read: the reason and a focused Retry, no tabs, the source kept,
// and the title bar's buttons still work (the switch button opens the sources screen).
void MovieHomeTest::failedLoads()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, fault);
    LoopbackMediaServer server(dialect);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    if (fault == u"500")
        server.setFault(u"Views"_s, {.status = 500, .body = "boom"});
    else if (fault == u"items")
        server.setFault(u"Views"_s, {.status = 200, .body = R"({"Items":"Movies"})", .contentType = "application/json"});
    else
        server.setFault(u"Views"_s, {.status = 200, .body = "<html>hello</html>", .contentType = "text/html"});
    MovieHomePage *page = openFromHome(source);
    QVERIFY(page);
    QTRY_VERIFY(page->loaded());
    QFETCH(QString, reason);
    QTRY_COMPARE(page->failurePanel()->reason(), reason);
    QTRY_COMPARE(focused(), page->failurePanel()->retryButton());
    QVERIFY(page->tabs().isEmpty());
    QVERIFY(!page->tabRow()->isVisible());
    QCOMPARE(SourceStore(*Global::instance().pref).current(SourceStore::Area::Movie), source);
    QCOMPARE(SourceStore(*Global::instance().pref).sources(SourceStore::Area::Movie).size(), 1);
    page->actionButton(MovieHomePage::SwitchLine)->setFocus();
    press(Qt::Key_Select);
    QTRY_VERIFY(qobject_cast<LibrarySettingPage *>(Navigator::instance().top()));
}

// A server that takes the request and never answers: the spinner is up, Back cancels the
// wait and leaves the screen.
void MovieHomeTest::silentServerBackCancels()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    server.setFault(u"Views"_s, {.silent = true});
    MovieHomePage *page = openFromHome(source);
    QVERIFY(page);
    QTRY_COMPARE(server.requests(u"Views"_s).size(), 1);
    QVERIFY(!page->loaded());
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
}

// A page of the grid fails: its reason and Retry under the titles, which stay; Retry asks for
// the page again.
void MovieHomeTest::gridPageFailureKeepsTitles()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(96);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    auto *grid = qobject_cast<MovieGrideView *>(page->currentGrid());
    server.setFault(u"/Items"_s, {.status = 500, .body = "{}"});
    press(Qt::Key_Down);
    TestSupport::hold(Qt::Key_Down, 700);
    QTRY_COMPARE(grid->failurePanel()->reason(), u"The server answered HTTP 500"_s);
    QTRY_VERIFY(!grid->loading());
    QVERIFY(grid->list()->isVisible());
    QCOMPARE(grid->items().size(), 48);
    QTRY_COMPARE(focused(), grid->failurePanel()->retryButton());
    server.clearFaults();
    press(Qt::Key_Select);
    QTRY_COMPARE(grid->items().size(), 96);
    QTRY_COMPARE(focused(), grid->list()->cellAt(48));
    QCOMPARE(page->area(), MovieHomePage::Area::Content);
}

// Posters: a reply that is not an image and one 10,000 pixels wide give the placeholder at
// once; the others are drawn; never more than the bounded number of downloads at a time; the
// downloads still under way end when the page closes.
void MovieHomeTest::postersBadAndBounded()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(96);
    const QStringList ids = {server.idOf(u"Movie 0001"_s), server.idOf(u"Movie 0002"_s)};
    int maxAtOnce = 0;
    int atOnce = 0;
    server.addRoute("GET", u"/Items/{}/Images/{}"_s,
                    [&](const LoopbackMediaServer::Request &, const QStringList &c) {
                        LoopbackMediaServer::Response r;
                        if (c[0] == ids[0]) {
                            r.body = "<html>not a picture</html>";
                            r.contentType = "image/jpeg";
                        } else if (c[0] == ids[1]) {
                            r.body = png(10000, 40);
                            r.contentType = "image/png";
                        } else {
                            r.body = png(60, 90);
                            r.contentType = "image/png";
                        }
                        return r;
                    },
                    false);
    QVERIFY(server.start());
    QObject watch;
    QTimer sample;
    connect(&sample, &QTimer::timeout, &watch, [&] {
        atOnce = ImageCache::instance().running();
        maxAtOnce = std::max(maxAtOnce, atOnce);
    });
    sample.start(1);
    MovieHomePage *page = openLoaded(server);
    MovieGridBase *grid = page->currentGrid();
    auto card = [&](int i) { return static_cast<MovieCardBase *>(grid->list()->cellAt(i)); };
    QTRY_VERIFY(card(0) && card(0)->showsPlaceholder());
    QTRY_VERIFY(card(1) && card(1)->showsPlaceholder());
    QTRY_VERIFY(card(2) && card(2)->hasPicture());
    QVERIFY(maxAtOnce <= ImageCache::maxRunning);
    // Every 5th movie has no poster: the placeholder without any request.
    QVERIFY(card(4)->showsPlaceholder());
    QVERIFY(card(4)->pictureUrl().isEmpty());
    const auto images = server.requests(u"/Images/Primary"_s);
    QVERIFY(!images.isEmpty());
    QCOMPARE(images[0].header("X-Emby-Token").isEmpty(), false);
    QCOMPARE(images[0].queryValue(u"maxWidth"_s), u"600"_s);
    // Decoded at card size, not at the size served.
    QVERIFY(ImageCache::instance().cachedBytes() > 0);
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    QTRY_COMPARE(ImageCache::instance().running(), 0);
    QCOMPARE(ImageCache::instance().waiting(), 0);
}

void MovieHomeTest::chineseTexts()
{
    Language::setChinese(true);
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(10);
    QVERIFY(server.start());
    MovieHomePage *page = openLoaded(server);
    QCOMPARE(tabNames(page).mid(0, 2), (QStringList{u"收藏"_s, u"最近观看"_s}));
    QCOMPARE(page->actionButton(MovieHomePage::SwitchLine)->label(), u"切换源"_s);
    QCOMPARE(page->actionButton(MovieHomePage::Sort)->label(), u"排序"_s);
    QCOMPARE(MovieHomePage::sortTexts(),
             (QStringList{u"按名称排序"_s, u"按最新添加日期排序"_s, u"按最新发行日期排序"_s}));
    Language::setChinese(false);
}

TARVIX_TEST_MAIN(MovieHomeTest)
#include "test_movie_home.moc"
