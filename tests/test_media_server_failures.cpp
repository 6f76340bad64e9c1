#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "controls/FailurePanel.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/ImageCache.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/Toast.h"
#include "core/SourceStore.h"
#include "media_server/MediaServerAddPage.h"
#include "media_server/MovieCard.h"
#include "media_server/MovieDetailPage.h"
#include "media_server/MovieGrids.h"
#include "media_server/MovieHomePage.h"
#include "media_server/MovieSearchPage.h"
#include "media_server/SeriesDetailPage.h"
#include "media_server/ServerSession.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "models/EventBus.h"
#include "support/LoopbackMediaServer.h"
#include "support/ScreenSteps.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/WiringWarnings.h"
#include "tool/Global.h"
#include "tool/Language.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;
using Dialect = LoopbackMediaServer::Dialect;

namespace {

SourceStore store()
{
    return SourceStore(*Global::instance().pref);
}

// Whether a grid shows its empty text.
bool showsEmptyText(const QWidget *grid)
{
    const auto *empty = grid->findChild<QLabel *>(u"emptyText"_s);
    return empty && empty->isVisible();
}

// Types text into the focused widget key by key, letters outside ASCII as the text of a key.
void type(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(focused(), char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// The media-server screens when the server fails them: the reason and Retry in place, a
// session the server ended signed in again in place, and a player that says why it cannot
// play; against the loopback media server, stopped, restarted, slowed and made to answer
// garbage.
class MediaServerFailuresTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sessionEndedMidBrowse_data() { dialects(); }
    void sessionEndedMidBrowse();
    void sessionEndedMidPlay_data() { dialects(); }
    void sessionEndedMidPlay();
    void failureTexts_data();
    void failureTexts();
    void everyLoadFailsInPlace_data();
    void everyLoadFailsInPlace();
    void failedTabLoadsAgainOnReturn();
    void serverDownBeforePlay_data() { dialects(); }
    void serverDownBeforePlay();
    void slowServerShowsTheSpinner();

private:
    void dialects();
    // The server's account stored as the Movies area's one source and its current one.
    NetworkFolder storedSource(LoopbackMediaServer &server);
    // Opens the stored source from the home screen's Movies tile.
    MovieHomePage *openHome();
    MediaServerAddPage *signInForm() const { return ScreenSteps::signInForm(); }
    // Types the password into the open sign-in form by keys and saves.
    void signInAgain(const QString &password);
    ServerVideoPlayerPage *play(LoopbackMediaServer &server, const NetworkFolder &source, const QString &name,
                                int intervalMs = 10000);

    std::unique_ptr<MyApp> m_root;
};

void MediaServerFailuresTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    QVERIFY2(!MediaFixtures::instance().longVideo().isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
}

void MediaServerFailuresTest::init()
{
    TestSupport::removeStore();
    ImageCache::instance().clear();
    m_root = TestSupport::startRoot();
}

void MediaServerFailuresTest::cleanup()
{
    m_root.reset();
    Language::setChinese(false);
}

void MediaServerFailuresTest::dialects()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::newRow("Emby") << Dialect::Emby;
    QTest::newRow("Jellyfin") << Dialect::Jellyfin;
}

NetworkFolder MediaServerFailuresTest::storedSource(LoopbackMediaServer &server)
{
    const NetworkFolder source = server.signedInSource();
    ScreenSteps::storeMovieSource(source);
    return source;
}

MovieHomePage *MediaServerFailuresTest::openHome()
{
    auto *page = ScreenSteps::pressMovies();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(page && page->loaded(), 10000); }();
    return page;
}

void MediaServerFailuresTest::signInAgain(const QString &password)
{
    MediaServerAddPage *form = signInForm();
    QVERIFY(form);
    // Back from Save after a failed attempt.
    if (focused() == form->saveButton())
        press(Qt::Key_Up);
    QTRY_COMPARE(focused(), form->passwordRow()->field());
    form->passwordRow()->field()->clear();
    type(password);
    press(Qt::Key_Down);
    QTRY_COMPARE(focused(), form->saveButton());
    press(Qt::Key_Select);
}

ServerVideoPlayerPage *MediaServerFailuresTest::play(LoopbackMediaServer &server, const NetworkFolder &source,
                                                     const QString &name, int intervalMs)
{
    return ScreenSteps::pushServerPlayer(server, source, {name}, 0, std::nullopt, intervalMs);
}

// The server forgot its tokens while the user browses: the next load says the sign-in ended
// and opens the form filled in (focus on the password); a wrong password says so and keeps
// it; the right one updates the stored source in place (one tile, the new token, the current
// source too), the screen reloads, and the other screens of the source use the new token.
void MediaServerFailuresTest::sessionEndedMidBrowse()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(96);
    QVERIFY(server.start());
    const NetworkFolder source = storedSource(server);
    MovieHomePage *page = openHome();
    QVERIFY(page);
    QTRY_VERIFY(page->currentGrid() && page->currentGrid()->loaded());
    QTRY_COMPARE(focused(), page->tabRow()->cellAt(2));

    server.revokeTokens();
    press(Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(signInForm(), 10000);
    QVERIFY(Toast::visibleTexts().contains(u"Your sign-in to Server has ended"_s));
    MediaServerAddPage *form = signInForm();
    QCOMPARE(form->nameRow()->text(), u"Server"_s);
    QCOMPARE(form->schemeButton()->text(), u"http://"_s);
    QCOMPARE(form->urlRow()->text(), server.address().mid(7));
    QCOMPARE(form->userRow()->text(), LoopbackMediaServer::userName);
    QCOMPARE(form->passwordRow()->text(), QString());
    // A Jellyfin server's form offers Quick Connect too; Emby's has none.
    if (dialect == Dialect::Jellyfin)
        QTRY_VERIFY_WITH_TIMEOUT(form->quickConnectButton()->isVisible(), 10000);
    else
        QVERIFY(!form->quickConnectButton());

    signInAgain(u"nope"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().contains(u"The server refused the user name or password"_s), 10000);
    QCOMPARE(signInForm(), form);

    signInAgain(LoopbackMediaServer::password);
    QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().top(), page, 10000);
    const QString token = server.tokens().value(0);
    QVERIFY(!token.isEmpty() && token != source.token);
    const QList<NetworkFolder> stored = store().sources(SourceStore::Area::Movie);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].token, token);
    QCOMPARE(stored[0].name, u"Server"_s);
    QCOMPARE(stored[0].type, NetworkFolder::movie);
    QCOMPARE(store().current(SourceStore::Area::Movie)->token, token);
    QCOMPARE(page->source().token, token);
    // The screen the user was on loads again.
    QCOMPARE(page->currentTab(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(page->currentGrid()->items().size(), 3, 10000);
    QVERIFY(page->currentGrid()->failurePanel()->isHidden());

    // The grid loaded before the session ended pages on with the new token.
    press(Qt::Key_Left);
    QTRY_COMPARE(page->currentTab(), 2);
    press(Qt::Key_Down);
    TestSupport::hold(Qt::Key_Down, 800);
    QTRY_COMPARE_WITH_TIMEOUT(page->currentGrid()->items().size(), 96, 10000);
    QVERIFY(!signInForm());
}

// The server forgets its tokens while a video plays: the next report meets the ended session,
// the video pauses under the form; once signed in, the stored source holds the new token and
// the video plays on where it was, reported with the new token.
void MediaServerFailuresTest::sessionEndedMidPlay()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(3);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    QVERIFY(server.start());
    const NetworkFolder source = storedSource(server);
    ServerVideoPlayerPage *player = play(server, source, u"Movie 0001"_s, 400);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);

    server.revokeTokens();
    QTRY_VERIFY_WITH_TIMEOUT(signInForm(), 10000);
    QTRY_VERIFY(!player->engine()->isPlaying());
    signInAgain(LoopbackMediaServer::password);
    QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().top(), player, 10000);
    const QString token = server.tokens().value(0);
    QCOMPARE(store().sources(SourceStore::Area::Movie).size(), 1);
    QCOMPARE(store().sources(SourceStore::Area::Movie)[0].token, token);
    server.clearRequests();
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests(u"/Sessions/Playing/Progress"_s).isEmpty(), 10000);
    for (const auto &r : server.requests(u"/Sessions/Playing/Progress"_s))
        QCOMPARE(r.status, 204);
    QVERIFY(player->message().isEmpty());
}

void MediaServerFailuresTest::failureTexts_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("reason");
    const QList<std::tuple<const char *, QString, QString>> rows{
        {"unreachable", u"The server cannot be reached"_s, u"无法连接服务器"_s},
        {"500", u"The server answered HTTP 500"_s, u"服务器返回 HTTP 500"_s},
        {"Items a text", u"The server's reply cannot be read"_s, u"无法读取服务器的回复"_s},
        {"ended", u"Your sign-in to Server has ended"_s, u"您在 Server 的登录已失效"_s},
    };
    for (const auto &[fault, english, chinese] : rows) {
        QTest::addRow("%s, English", fault) << QString::fromLatin1(fault) << false << english;
        QTest::addRow("%s, Chinese", fault) << QString::fromLatin1(fault) << true << chinese;
    }
}

// A tab's grid whose load fails shows the title, the reason in the active language and Retry
// in place of the grid, never the empty text; Down from the tab row reaches Retry. After an
// ended session, Back from the form leaves the stored source as it was.
void MediaServerFailuresTest::failureTexts()
{
    QFETCH(QString, fault);
    QFETCH(bool, chinese);
    QFETCH(QString, reason);
    Language::setChinese(chinese);
    m_root.reset();
    m_root = TestSupport::startRoot();
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = storedSource(server);
    MovieHomePage *page = openHome();
    QVERIFY(page);
    QTRY_VERIFY(page->currentGrid() && page->currentGrid()->loaded());
    if (fault == u"unreachable")
        server.stop();
    else if (fault == u"500")
        server.setFault(u"/Items"_s, {.status = 500, .body = "boom"});
    else if (fault == u"Items a text")
        server.setFault(u"/Items"_s, {.status = 200, .body = R"({"Items":"Lost"})", .contentType = "application/json"});
    else
        server.revokeTokens();
    press(Qt::Key_Right);
    if (fault == u"ended") {
        QTRY_VERIFY_WITH_TIMEOUT(signInForm(), 10000);
        press(Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance().top(), page);
        QCOMPARE(store().sources(SourceStore::Area::Movie), QList<NetworkFolder>{source});
        QCOMPARE(store().current(SourceStore::Area::Movie), source);
    }
    MovieGridBase *grid = page->currentGrid();
    QTRY_COMPARE_WITH_TIMEOUT(grid->failurePanel()->reason(), reason, 10000);
    QCOMPARE(grid->failurePanel()->title(), chinese ? u"加载失败"_s : u"Loading failed"_s);
    QCOMPARE(grid->failurePanel()->retryButton()->text(), chinese ? u"重试"_s : u"Retry"_s);
    QVERIFY(grid->failurePanel()->isVisible());
    QVERIFY(!showsEmptyText(grid));
    QVERIFY(!grid->list()->isVisible());
    press(Qt::Key_Down);
    QTRY_COMPARE(focused(), grid->failurePanel()->retryButton());
    if (fault == u"500" || fault == u"Items a text") {
        server.clearFaults();
        press(Qt::Key_Select);
        QTRY_COMPARE_WITH_TIMEOUT(grid->items().size(), 3, 10000);
        QVERIFY(grid->failurePanel()->isHidden());
        QTRY_COMPARE(focused(), grid->list()->cellAt(0));
    }
}

void MediaServerFailuresTest::everyLoadFailsInPlace_data()
{
    QTest::addColumn<QString>("load");
    for (const char *load : {"libraries", "next page", "sort", "details", "seasons", "episodes", "search"})
        QTest::newRow(load) << QString::fromLatin1(load);
}

// Every load of the media-server screens that fails shows its reason and a focused Retry in
// place of what it would have shown; Retry, once the server answers again, shows it.
void MediaServerFailuresTest::everyLoadFailsInPlace()
{
    QFETCH(QString, load);
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(96);
    server.addDetailFixtures();
    QVERIFY(server.start());
    const NetworkFolder source = storedSource(server);
    const LoopbackMediaServer::Fault boom{.status = 500, .body = "boom"};
    const QString reason = u"The server answered HTTP 500"_s;
    auto item = [&](const QString &name) {
        const auto *e = server.entry(server.idOf(name));
        Item i;
        i.id = e->id;
        i.name = e->name;
        i.type = e->type;
        return i;
    };

    FailurePanel *panel = nullptr;
    std::function<void()> shown;
    if (load == u"libraries" || load == u"next page" || load == u"sort") {
        if (load == u"libraries")
            server.setFault(u"Views"_s, boom);
        MovieHomePage *page = openHome();
        QVERIFY(page);
        if (load == u"libraries") {
            panel = page->failurePanel();
            QVERIFY(!page->tabRow()->isVisible());
            shown = [page] { QTRY_COMPARE(focused(), page->tabRow()->cellAt(2)); };
        } else {
            MovieGridBase *grid = nullptr;
            QTRY_VERIFY((grid = page->currentGrid()) && grid->loaded());
            server.setFault(u"/Items"_s, boom);
            panel = grid->failurePanel();
            if (load == u"next page") {
                press(Qt::Key_Down);
                TestSupport::hold(Qt::Key_Down, 800);
                QTRY_VERIFY(panel->isVisible());
                // Under the titles already shown.
                QCOMPARE(grid->items().size(), 48);
                QVERIFY(grid->list()->isVisible());
                shown = [grid] {
                    QTRY_COMPARE(grid->items().size(), 96);
                    QTRY_COMPARE(focused(), grid->list()->cellAt(48));
                };
            } else {
                emit page->sortChosen(u"2"_s);
                QTRY_VERIFY(panel->isVisible());
                QVERIFY(!showsEmptyText(grid));
                press(Qt::Key_Down);
                shown = [grid] { QTRY_COMPARE(grid->items().size(), 48); };
            }
        }
    } else if (load == u"details") {
        server.setFault(u"/Items/"_s + server.idOf(u"Movie 0002"_s), boom);
        MovieCard::open(source, item(u"Movie 0002"_s));
        auto *page = qobject_cast<MovieDetailPage *>(Navigator::instance().top());
        QVERIFY(page);
        panel = page->failurePanel();
        shown = [page] {
            QTRY_VERIFY(page->playButton()->isVisible());
            QTRY_COMPARE(focused(), page->playButton());
        };
    } else if (load == u"seasons" || load == u"episodes") {
        server.setFault(load == u"seasons" ? u"/Seasons"_s : u"/Episodes"_s, boom);
        MovieCard::open(source, item(u"Lost"_s));
        auto *page = qobject_cast<SeriesDetailPage *>(Navigator::instance().top());
        QVERIFY(page);
        panel = page->listFailure();
        shown = [page] {
            QTRY_COMPARE(page->episodeButtons().size(), 4);
            QTRY_COMPARE(focused(), page->episodeButtons().at(0));
        };
    } else {
        Navigator::instance().open<Screen::MovieSearch>(source);
        auto *page = qobject_cast<MovieSearchPage *>(Navigator::instance().top());
        QVERIFY(page);
        QTRY_COMPARE(focused(), page->field());
        server.setFault(u"/Items"_s, boom);
        type(u"movie 000"_s);
        press(Qt::Key_Return);
        panel = page->failurePanel();
        shown = [page] {
            QTRY_COMPARE(page->items().size(), 9);
            QVERIFY(!page->nullText()->isVisible());
            QTRY_COMPARE(focused(), page->results()->cellAt(0));
        };
    }
    QTRY_COMPARE_WITH_TIMEOUT(panel->reason(), reason, 10000);
    QVERIFY(panel->isVisible());
    QTRY_COMPARE(focused(), panel->retryButton());
    QVERIFY(!Toast::visibleTexts().contains(reason));
    server.clearFaults();
    press(Qt::Key_Select);
    shown();
    QTRY_VERIFY(panel->isHidden());
}

// A tab whose first load failed loads again when the user comes back to it.
void MediaServerFailuresTest::failedTabLoadsAgainOnReturn()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = storedSource(server);
    MovieHomePage *page = openHome();
    QVERIFY(page);
    QTRY_VERIFY(page->currentGrid() && page->currentGrid()->loaded());
    server.setFault(u"/Items"_s, {.status = 503, .body = "busy"});
    press(Qt::Key_Right);
    MovieGridBase *shows = page->currentGrid();
    QTRY_COMPARE(shows->failurePanel()->reason(), u"The server answered HTTP 503"_s);
    server.clearFaults();
    press(Qt::Key_Left);
    QTRY_COMPARE(page->currentTab(), 2);
    press(Qt::Key_Right);
    QTRY_COMPARE_WITH_TIMEOUT(shows->items().size(), 3, 10000);
    QVERIFY(shows->failurePanel()->isHidden());
    QCOMPARE(focused(), page->tabRow()->cellAt(3));
}

// A server that is down when Play is chosen: the player says why in place of the picture, no
// spinner is left turning, nothing is streamed or reported, and Back leaves.
void MediaServerFailuresTest::serverDownBeforePlay()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(3);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    QVERIFY(server.start());
    const NetworkFolder source = storedSource(server);
    server.stop();
    ServerVideoPlayerPage *player = play(server, source, u"Movie 0001"_s);
    QTRY_COMPARE_WITH_TIMEOUT(player->message(), u"The server cannot be reached"_s, 15000);
    QVERIFY(!player->spinnerShown());
    QVERIFY(!player->engine()->isOpened());
    QVERIFY(server.requests(u"/stream"_s).isEmpty());
    QPointer<ServerVideoPlayerPage> gone(player);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
}

// A slow server: the spinner turns while the playback information is on its way and while
// the stream opens, then the video plays without it.
void MediaServerFailuresTest::slowServerShowsTheSpinner()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(3);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    QVERIFY(server.start());
    const NetworkFolder source = storedSource(server);
    server.setDelay(u"/PlaybackInfo"_s, 700);
    server.setDelay(u"/stream"_s, 700);
    ServerVideoPlayerPage *player = play(server, source, u"Movie 0001"_s);
    QTRY_VERIFY(player->loading());
    QVERIFY(player->spinnerShown());
    QTRY_VERIFY_WITH_TIMEOUT(player->opening(), 5000);
    QVERIFY(player->spinnerShown());
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QTRY_VERIFY(!player->spinnerShown());
    QVERIFY(player->message().isEmpty());
}

TARVIX_TEST_MAIN(MediaServerFailuresTest)
#include "test_media_server_failures.moc"
