// tarvix-shots FOLDER [QTest options and function names]
// Pictures of the screens, in both languages (and the players on both video drawing paths),
// saved as PNG files in FOLDER for a person to look at; with the answers the desktop's media
// controls give to gdbus. Driven by keys against the loopback peers and media fixtures of the
// tests. Not a test: run by `make shots`, never by ctest. A screen that does not come up
// fails its function, and the program exits non-zero.

#include "app/MyApp.h"
#include "atv/Menu.h"
#include "atv/MenuRow.h"
#include "atv/TvPlayerPage.h"
#include "controls/FailurePanel.h"
#include "controls/FocusButton.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/ImageCache.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "core/FileKinds.h"
#include "core/ServerFeaturesCache.h"
#include "files/AudioPlayerPage.h"
#include "files/FileVideoPlayerPage.h"
#include "files/PhotoSwiper.h"
#include "files/Screens.h"
#include "media_server/MovieGrids.h"
#include "media_server/MediaServerAddPage.h"
#include "media_server/MovieDetailPage.h"
#include "media_server/NextUpCard.h"
#include "media_server/QuickConnectDialog.h"
#include "media_server/MovieHomePage.h"
#include "media_server/MovieSearchPage.h"
#include "media_server/MusicDetailPage.h"
#include "media_server/MusicHomePage.h"
#include "media_server/MusicSearchPage.h"
#include "media_server/SeriesDetailPage.h"
#include "media_server/ServerPlayerExtras.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "player/MediaEngine.h"
#include "player/MprisService.h"
#include "player/SeekPreview.h"
#include "player/VideoDrawing.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackMediaServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"
#include "tool/StandardFolders.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <cstdio>
#include <vector>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using ScreenSteps::top;
using TestSupport::press;
using Dialect = LoopbackMediaServer::Dialect;
using VideoMenu = VideoPlayerPage::MenuKind;

namespace {
// The absolute output folder, set by main before the tests run; every picture and mpris.txt is
// saved in it.
QString g_folder;
}

// Each private slot is a QTest function; init and cleanup run around every one of them.
class Shots final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void liveMenu();
    void music();
    void movieHome();
    void serverPlayer();
    void serverFailures();
    void serverDetail();
    void serverMarksAndNextUp();
    void filePlayers();
    void mediaControls();
    void serverPlayerExtras();

private:
    // Saves what the window shows as name.png, after waitMs for it to settle.
    void shot(const QString &name, int waitMs);
    // The same, as the display shows it: a picture drawn through OpenGL included.
    void screenShot(const QString &name);
    // A new root window in the given language (and on the given drawing path).
    void restart(bool chinese, VideoDrawing::Path path = VideoDrawing::current());

    // Replaced by restart() and reset in cleanup(), so every function ends with no window left.
    std::unique_ptr<MyApp> m_root;
    // The drawing path found at start, put back by cleanup() because restart() changes it.
    VideoDrawing::Path m_drawing = VideoDrawing::Path::OpenGL;
    // Saved so cleanup() can undo the host that music() points at a closed port.
    QString m_sampleHost;
    // The temporary folder liveMenu uses as the Documents folder.
    QTemporaryDir m_dir;
};

void Shots::initTestCase()
{
    QVERIFY(QDir().mkpath(g_folder));
    TestSupport::isolateStandardPaths();
    m_drawing = VideoDrawing::current();
    m_sampleHost = BuildSettings::instance().sampleImageHost;
    auto &f = MediaFixtures::instance();
    // All four fixtures are needed by later functions; when any is missing, the fixtures' last
    // error says why.
    QVERIFY2(!f.longVideo().isEmpty() && !f.multiTrack().isEmpty() && !f.mp3Audio().isEmpty()
                 && !f.jpegPhoto().isEmpty(),
             qPrintable(f.lastError()));
}

void Shots::init()
{
    // Every function starts in English with null video and audio outputs and a fresh store that
    // Global reads again; serverPlayer and filePlayers switch video to libmpv themselves.
    Language::setChinese(false);
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    TestSupport::removeStore();
    Global::instance().init();
    // Cleared so no cover or logo from an earlier function shows up in a later picture.
    ImageCache::instance().clear();
}

void Shots::cleanup()
{
    // The window is destroyed before language, drawing path and host are restored for the next
    // function.
    m_root.reset();
    Language::setChinese(false);
    VideoDrawing::setCurrent(m_drawing);
    BuildSettings::instance().sampleImageHost = m_sampleHost;
}

void Shots::shot(const QString &name, int waitMs)
{
    // A widget grab, which the window renders into a picture itself.
    QTest::qWait(waitMs);
    m_root->grab().save(QDir(g_folder).filePath(name + u".png"_s));
}

void Shots::screenShot(const QString &name)
{
    // Waits a fixed 400 ms, then copies the screen area under the window's frame (title bar
    // included), catching what a widget grab misses.
    QTest::qWait(400);
    const QRect frame = m_root->frameGeometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QDir(g_folder).filePath(name + u".png"_s));
}

void Shots::restart(bool chinese, VideoDrawing::Path path)
{
    // The language is set first and the old root destroyed before the drawing path changes, so the
    // new window is built with both.
    Language::setChinese(chinese);
    m_root.reset();
    VideoDrawing::setCurrent(path);
    m_root = TestSupport::startRoot();
}

// The channel menu with the guide's now and next, and with channel logos and initials.
void Shots::liveMenu()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    const QString stream = MediaFixtures::instance().longTransportStream();
    QVERIFY2(!stream.isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
    // All three channel addresses serve the same transport stream.
    for (const auto *name : {"/a.ts", "/b.ts", "/c.ts"})
        server.serveFile(QLatin1String(name), stream, "video/mp2t");
    // Documents points at the private temporary folder, where the channel list given without an
    // address is kept as a file.
    StandardFolders::setDocumentsForTests(m_dir.path());
    // The guide is built around the current time, so "Morning News" is on air when the menu opens.
    const QList<std::pair<QString, QString>> lists{
        {u"live-menu-guide"_s, ScreenSteps::guidePlaylist(server, QDateTime::currentSecsSinceEpoch())},
        {u"live-menu-logos"_s, ScreenSteps::logoPlaylist(server)}};
    for (const auto &[name, text] : lists) {
        // Each list gets an empty store, made active before the window starts, so selecting TV
        // opens its player.
        TestSupport::removeStore();
        SettingsStore store(SettingsStore::defaultPath());
        ScreenSteps::activateChannelList(store, text);
        m_root = TestSupport::startRoot();
        auto *player = ScreenSteps::openTvPlayer();
        QVERIFY(player);
        // Only the guide list waits, up to 8 s, for the player to read the guide.
        if (name == u"live-menu-guide"_s)
            QTRY_VERIFY_WITH_TIMEOUT(!player->guide().isEmpty(), 8000);
        press(Qt::Key_Select);
        // Select opens the channel menu as an overlay; the wait lasts until that overlay exists.
        QTRY_VERIFY(Navigator::instance().topOverlay());
        auto *menu = Navigator::instance().topOverlay()->findChild<Menu *>();
        QVERIFY(menu);
        if (name == u"live-menu-logos"_s) {
            // Rows 0 to 4 are "Logo 0" to "Logo 4"; each must show its picture before the shot.
            for (int i = 0; i < 5; ++i)
                QTRY_VERIFY(menu->channelRow(i)->logoShown());
        }
        // Grabs the menu's own top-level window rather than m_root, so what the overlay shows is
        // included.
        menu->window()->grab().save(QDir(g_folder).filePath(name + u".png"_s));
        // The menu is closed and the root dropped before the next list builds a fresh one.
        press(Qt::Key_Escape);
        m_root.reset();
    }
}

// Every music screen.
void Shots::music()
{
    // Nothing answers here: the shipped covers.
    BuildSettings::instance().sampleImageHost = u"http://127.0.0.1:9"_s;
    for (bool chinese : {false, true}) {
        restart(chinese);
        const QString lang = chinese ? u"zh"_s : u"en"_s;
        MusicHomePage *page = ScreenSteps::openMusicHome();
        // openMusicHome gives null until its first tab lists albums, so this fails the function if
        // that never happens.
        QVERIFY(page);
        shot(u"music-home-"_s + lang, 400);
        // Two Rights and a Select pick the third tab; the two Downs move focus into its content
        // before the shot.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Select);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        shot(u"music-home-tab3-"_s + lang, 400);
        // Select opens the focused album's detail page.
        press(Qt::Key_Select);
        QVERIFY(top<MusicDetailPage>());
        shot(u"music-album-"_s + lang, 400);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        shot(u"music-album-songs-"_s + lang, 400);
        // Two pops remove the album and the music home; the search then opens directly through the
        // navigator.
        Navigator::instance().pop();
        Navigator::instance().pop();
        Navigator::instance().open<Screen::MusicSearch>();
        auto *search = top<MusicSearchPage>();
        QVERIFY(search);
        shot(u"music-search-"_s + lang, 400);
        // Focus is set on the search button by hand, so the Selects that follow start from it.
        search->searchButton()->setFocus();
        press(Qt::Key_Select);
        press(Qt::Key_Select);
        press(Qt::Key_Down);
        shot(u"music-search-results-"_s + lang, 400);
        Navigator::instance().pop();
    }
}

// The movie home: a library and its second page, series, the resume row, favourites, sorting.
void Shots::movieHome()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    // 96 entries fill more than 48, the count the check below requires before the second-page
    // shot.
    server.populate(96);
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    for (bool chinese : {false, true}) {
        restart(chinese);
        const QString lang = chinese ? u"zh"_s : u"en"_s;
        ScreenSteps::storeMovieSource(source);
        MovieHomePage *page = ScreenSteps::pressMovies();
        QTRY_VERIFY(page && page->currentGrid() && page->currentGrid()->loaded());
        shot(u"home-library-"_s + lang, 600);
        press(Qt::Key_Down);
        // Holding Down for 1200 ms sends 24 repeat pairs, enough to scroll the grid until it holds
        // more than 48 items.
        TestSupport::hold(Qt::Key_Down, 1200);
        QTRY_VERIFY(page->currentGrid()->items().size() > 48);
        shot(u"home-second-page-"_s + lang, 600);
        // Escape and Right move on to the series tab, whose grid must load before its picture.
        press(Qt::Key_Escape);
        press(Qt::Key_Right);
        QTRY_VERIFY(page->currentGrid()->loaded());
        shot(u"home-series-"_s + lang, 600);
        // Two Lefts from the series tab, then Down, bring the resume row into view.
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        QTRY_VERIFY(page->currentGrid()->loaded());
        press(Qt::Key_Down);
        shot(u"home-resume-"_s + lang, 600);
        press(Qt::Key_Escape);
        press(Qt::Key_Left);
        QTRY_VERIFY(page->currentGrid()->loaded());
        shot(u"home-favorites-"_s + lang, 600);
        press(Qt::Key_Up);
        press(Qt::Key_Right);
        press(Qt::Key_Select);
        shot(u"home-sort-menu-"_s + lang, 600);
        press(Qt::Key_Escape);
        // The page is removed so the next language's root starts from the home screen.
        Navigator::instance().remove(page);
    }
}

// The media-server player by remote, on each drawing path: loading, playing with a subtitle,
// the overlay and its menus, a GBK subtitle, and what shows after Back.
void Shots::serverPlayer()
{
    // Real video output, so the pictures show the frame as the product draws it.
    Global::instance().videoOutput = u"libmpv"_s;
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    // Opening gets two external subtitle streams, indexes 3 and 4, one UTF-8 and one GBK, each
    // with its own cue text.
    const QString opening = server.idOf(u"Opening"_s);
    server.addExternalSubtitle(opening, 3, u"srt"_s, u"Chinese - SUBRIP - External"_s,
                               ScreenSteps::chineseSrt(u"这是中文字幕"_s, "UTF-8"));
    server.addExternalSubtitle(opening, 4, u"srt"_s, u"Chinese GBK - SUBRIP - External"_s,
                               ScreenSteps::chineseSrt(u"简体中文"_s, "GBK"));
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    // Two drawing paths times two languages give four runs, named for example "en-software".
    for (const auto &[path, pathName] : {std::pair{VideoDrawing::Path::Software, u"software"_s},
                                         std::pair{VideoDrawing::Path::OpenGL, u"opengl"_s}})
    for (bool chinese : {false, true}) {
        restart(chinese, path);
        const QString lang = (chinese ? u"zh-"_s : u"en-"_s) + pathName;
        // Three entries with Opening at index 0, starting at 20000 ms with a 10000 ms interval,
        // under the title "First title".
        auto *player = ScreenSteps::pushServerPlayer(server, source, {u"Opening"_s, u"Second"_s, u"Pilot"_s}, 0,
                                                     20000, 10000, u"First title"_s);
        // Taken straight away, before playback starts, to catch the loading state.
        screenShot(u"server-player-loading-"_s + lang);
        QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
        // The UTF-8 cue shows for ten minutes from 0, so it is still on screen after the start at
        // 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), u"这是中文字幕"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->menuEntries(VideoMenu::Subtitles).size() > 2, 5000);
        screenShot(u"server-player-"_s + lang);
        press(Qt::Key_Select);
        screenShot(u"server-player-overlay-"_s + lang);
        // Focus is set on the menu button directly instead of moving to it by keys.
        player->menuButton(VideoMenu::Episodes)->setFocus();
        press(Qt::Key_Select);
        screenShot(u"server-player-episodes-"_s + lang);
        press(Qt::Key_Escape);
        player->menuButton(VideoMenu::Subtitles)->setFocus();
        press(Qt::Key_Select);
        screenShot(u"server-player-subtitles-"_s + lang);
        // Down and Select pick the next subtitle entry; the wait lasts until the GBK cue's text
        // shows.
        press(Qt::Key_Down);
        press(Qt::Key_Select);
        QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), u"简体中文"_s, 10000);
        screenShot(u"server-player-gbk-subtitle-"_s + lang);
        // The QPointer turns null once the page is destroyed, which proves that Back closed the
        // player.
        QPointer<ServerVideoPlayerPage> gone(player);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!gone);
        screenShot(u"server-player-after-back-"_s + lang);
    }
}

// Watched marks (a ticked poster, a series' unwatched count, ticked episodes), the Next up tab,
// the countdown to the next episode and the Quick Connect code.
void Shots::serverMarksAndNextUp()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(12);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    // Five entries are marked played, giving the ticks and the unwatched count in the pictures.
    for (const QString &name : {u"Opening"_s, u"Second"_s, u"Secrets"_s, u"Movie 0001"_s, u"Movie 0004"_s})
        server.setPlayed(server.idOf(name), true);
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    for (bool chinese : {false, true}) {
        restart(chinese);
        const QString lang = chinese ? u"zh"_s : u"en"_s;
        ScreenSteps::storeMovieSource(source);
        MovieHomePage *page = ScreenSteps::pressMovies();
        QTRY_VERIFY(page && page->currentGrid() && page->currentGrid()->loaded());
        press(Qt::Key_Down);
        shot(u"marks-watched-tick-"_s + lang, 800);
        press(Qt::Key_Escape);
        press(Qt::Key_Right);
        QTRY_VERIFY(page->currentGrid()->loaded());
        press(Qt::Key_Down);
        shot(u"marks-unwatched-count-"_s + lang, 800);
        press(Qt::Key_Escape);
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        QTRY_VERIFY(page->currentGrid()->loaded());
        press(Qt::Key_Down);
        shot(u"next-up-row-"_s + lang, 800);
        press(Qt::Key_Escape);
        // Opens the series detail as its poster would, from an Item built in place.
        ScreenSteps::openItemDetail(source, {.id = server.idOf(u"Lost"_s), .type = u"Series"_s, .name = u"Lost"_s});
        auto *series = qobject_cast<SeriesDetailPage *>(Navigator::instance().top());
        // Waits for both the page and its episode list, so the ticked episodes are in the picture.
        QTRY_VERIFY(series && series->loaded() && !series->loadingEpisodes());
        series->watchedButton()->setFocus();
        shot(u"marks-series-detail-"_s + lang, 800);
        // Both pages leave the stack, so the player below starts on its own.
        Navigator::instance().remove(series);
        Navigator::instance().remove(page);

        // Entries Pilot and Fourth with index 1, so Fourth plays; it has no start position.
        auto *player = ScreenSteps::pushServerPlayer(server, source, {u"Pilot"_s, u"Fourth"_s}, 1, std::nullopt, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying() && player->nextEpisode(), 15000);
        // Seeks to 8 s before the end: for a 60000 ms duration, (60000 - 8000) / 1000 = 52.0 s,
        // which brings up the next-episode card.
        player->engine()->seek(double(player->engine()->duration()->count() - 8000) / 1000.0);
        QTRY_VERIFY_WITH_TIMEOUT(player->nextUpCard()->isVisible(), 10000);
        screenShot(u"next-episode-countdown-"_s + lang);
        Navigator::instance().remove(player);

        Navigator::instance().open<Screen::MediaServerAdd>(u"Jellyfin"_s);
        auto *form = qobject_cast<MediaServerAddPage *>(Navigator::instance().top());
        QTRY_VERIFY(form);
        form->urlRow()->setText(server.address().mid(7));
        QTRY_VERIFY_WITH_TIMEOUT(form->quickConnectButton()->isVisible(), 10000);
        form->quickConnectButton()->setFocus();
        shot(u"quick-connect-offered-"_s + lang, 600);
        press(Qt::Key_Select);
        QuickConnectDialog *dialog = nullptr;
        // The assignment inside QTRY_VERIFY repeats findChild until the dialog exists.
        QTRY_VERIFY(dialog = m_root->findChild<QuickConnectDialog *>());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->code().isEmpty(), 10000);
        shot(u"quick-connect-code-"_s + lang, 600);
        press(Qt::Key_Escape);
        Navigator::instance().remove(form);
    }
}

// The media-server failures: a grid that failed, a session that ended, a player that cannot play.
void Shots::serverFailures()
{
    for (bool chinese : {false, true}) {
        restart(chinese);
        const QString lang = chinese ? u"zh"_s : u"en"_s;
        // A new server for each language, because this run stops it further down.
        LoopbackMediaServer server(Dialect::Jellyfin);
        server.populate(30);
        server.setMediaFile(MediaFixtures::instance().longVideo());
        QVERIFY(server.start());
        const NetworkFolder source = server.signedInSource();
        ScreenSteps::storeMovieSource(source);
        MovieHomePage *page = ScreenSteps::pressMovies();
        QTRY_VERIFY_WITH_TIMEOUT(page && page->loaded(), 10000);
        QTRY_VERIFY(page->currentGrid() && page->currentGrid()->loaded());
        // Any request to /Items now answers 500 "boom", so the next grid to load fails.
        server.setFault(u"/Items"_s, {.status = 500, .body = "boom"});
        // Moving to the next tab loads a grid against the failing path and shows its failure
        // panel.
        press(Qt::Key_Right);
        QTRY_VERIFY(page->currentGrid()->failurePanel()->isVisible());
        press(Qt::Key_Down);
        shot(u"failed-grid-"_s + lang, 600);
        // Faults are cleared but tokens revoked, so Select on the panel's control meets an ended
        // session and the sign-in form comes up.
        server.clearFaults();
        server.revokeTokens();
        press(Qt::Key_Select);
        QTRY_VERIFY_WITH_TIMEOUT(ScreenSteps::signInForm(), 10000);
        shot(u"ended-session-form-"_s + lang, 600);
        press(Qt::Key_Escape);
        // After Escape the movie home must be on top again before the server stops.
        QTRY_COMPARE(Navigator::instance().top(), page);
        // With the server stopped, the player cannot load and shows a message.
        server.stop();
        ServerVideoPlayerPage *player =
            ScreenSteps::pushServerPlayer(server, source, {u"Movie 0001"_s}, 0, std::nullopt, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!player->message().isEmpty(), 15000);
        shot(u"player-failure-"_s + lang, 600);
        Navigator::instance().remove(player);
        Navigator::instance().remove(page);
    }
}

// The detail pages, the start dialog and the search.
void Shots::serverDetail()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(30);
    server.addDetailFixtures();
    QVERIFY(server.start());
    // A root must exist for the sign-in through the API; restart() then replaces it in each
    // language.
    m_root = TestSupport::startRoot();
    const NetworkFolder source = ScreenSteps::signInByApi(server);
    for (bool chinese : {false, true}) {
        restart(chinese);
        // Registered after every restart, so Play on a detail page opens the probe instead of real
        // playback.
        ScreenSteps::registerPlayerProbe();
        const QString lang = chinese ? u"zh"_s : u"en"_s;
        ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0001"_s);
        shot(u"movie-detail-"_s + lang, 700);
        press(Qt::Key_Escape);
        ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0003"_s);
        // Right moves focus to the backdrop before the shot.
        press(Qt::Key_Right);
        shot(u"movie-detail-backdrop-"_s + lang, 700);
        press(Qt::Key_Escape);
        ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0002"_s);
        // Select opens the start dialog; two Escapes close the dialog and then the detail page.
        press(Qt::Key_Select);
        shot(u"start-dialog-"_s + lang, 700);
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        auto *series = ScreenSteps::openDetail<SeriesDetailPage>(server, source, u"Lost"_s);
        QVERIFY(series);
        QTRY_VERIFY(!series->loadingEpisodes());
        shot(u"series-detail-"_s + lang, 700);
        // Up, Right and Select choose the second season; its episodes must load again before the
        // shot.
        press(Qt::Key_Up);
        press(Qt::Key_Right);
        press(Qt::Key_Select);
        QTRY_VERIFY(!series->loadingEpisodes());
        shot(u"series-season2-"_s + lang, 700);
        press(Qt::Key_Escape);
        Navigator::instance().open<Screen::MovieSearch>(source);
        auto *search = top<MovieSearchPage>();
        QVERIFY(search);
        // Return runs the search for "Movie"; two Downs move into the results.
        search->field()->setText(u"Movie"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY(search->searched());
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        shot(u"search-results-"_s + lang, 700);
        // A term with no match is searched through the button, and the empty-result text must
        // show.
        search->field()->setText(u"nothing"_s);
        search->searchButton()->click();
        QTRY_VERIFY(search->nullText()->isVisible());
        shot(u"search-null-"_s + lang, 700);
        Navigator::instance().remove(search);
    }
}

// The file players on each drawing path: the video overlay and its menus, the audio player
// (playing, paused, its loop menu) and the photo viewer, still and sliding.
void Shots::filePlayers()
{
    auto &f = MediaFixtures::instance();
    // The picture too, as the product draws it.
    Global::instance().videoOutput = u"libmpv"_s;
    const auto shot300 = [&](const QString &name) { shot(name, 300); };
    for (const auto &[path, pathName] : {std::pair{VideoDrawing::Path::Software, u"software"_s},
                                         std::pair{VideoDrawing::Path::OpenGL, u"opengl"_s}})
    for (bool chinese : {false, true}) {
        restart(chinese, path);
        const QString lang = (chinese ? u"zh-"_s : u"en-"_s) + pathName;
        FileChoice video;
        video.kind = FileKinds::FileKind::Video;
        // The first file has two external subtitles, the second none.
        video.items = {ScreenSteps::fileItem(u"Film.mkv"_s, f.multiTrack(),
                                             {{u"Film.srt"_s, f.srtFile()}, {u"Film.ass"_s, f.assFile()}}),
                       ScreenSteps::fileItem(u"Film 2.mkv"_s, f.multiTrack())};
        auto *player = ScreenSteps::openFiles<FileVideoPlayerPage, Screen::FileVideoPlayer>(video);
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isOpened(), 10000);
        // Paused, so the frame and subtitle stay still while the pictures are taken.
        press(Qt::Key_MediaPause);
        // Waits until the subtitles menu lists exactly four entries and a subtitle is on screen.
        QTRY_VERIFY_WITH_TIMEOUT(player->menuEntries(VideoMenu::Subtitles).size() == 4, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!player->engine()->subtitleText().isEmpty(), 5000);
        press(Qt::Key_Select);
        shot300(u"video-overlay-"_s + lang);
        // As the display shows it, the picture drawn through OpenGL included.
        screenShot(u"redrawn-"_s + lang);
        const QList<std::pair<VideoMenu, QString>> menus{{VideoMenu::Episodes, u"episodes"_s}, {VideoMenu::Resolution, u"resolution"_s},
                                                    {VideoMenu::Speed, u"speed"_s}, {VideoMenu::Subtitles, u"subtitles"_s},
                                                    {VideoMenu::Audios, u"audios"_s}, {VideoMenu::PassThrough, u"passthrough"_s}};
        // Each of the six menus is opened, pictured and closed with Escape before the next one.
        for (const auto &[kind, name] : menus) {
            player->menuButton(kind)->setFocus();
            press(Qt::Key_Select);
            shot300(u"video-menu-"_s + name + u'-' + lang);
            press(Qt::Key_Escape);
        }
        Navigator::instance().remove(player);

        FileChoice audio;
        audio.kind = FileKinds::FileKind::Audio;
        audio.items = {ScreenSteps::fileItem(u"Song of the sea.mp3"_s, f.mp3Audio()),
                       ScreenSteps::fileItem(u"b side.mp3"_s, f.mp3Audio())};
        auto *music = ScreenSteps::openFiles<AudioPlayerPage, Screen::AudioPlayer>(audio);
        QVERIFY(music);
        // The duration text reads "00:00" until the file's length is known.
        QTRY_VERIFY_WITH_TIMEOUT(music->durationText() != u"00:00"_s, 10000);
        shot300(u"music-"_s + lang);
        press(Qt::Key_MediaPause);
        // After the pause the play button shows the play arrow.
        QTRY_COMPARE(music->playButton()->glyph(), Icons::playArrow);
        shot300(u"music-paused-"_s + lang);
        music->loopButton()->setFocus();
        press(Qt::Key_Select);
        shot300(u"music-loop-"_s + lang);
        press(Qt::Key_Escape);
        Navigator::instance().remove(music);

        FileChoice photos;
        photos.kind = FileKinds::FileKind::Photo;
        photos.photos = {f.jpegPhoto(), f.jpegPhoto()};
        auto *viewer = ScreenSteps::openFiles<PhotoSwiper, Screen::PhotoViewer>(photos);
        QVERIFY(viewer);
        shot300(u"photo-"_s + lang);
        // Only a release of Right is sent; the picture is taken 90 ms later for the sliding shot.
        QTest::keyRelease(TestSupport::focused(), Qt::Key_Right);
        QTest::qWait(90);
        // A direct grab, so there is no settle wait as with shot().
        m_root->grab().save(QDir(g_folder).filePath(u"photo-sliding-"_s + lang + u".png"_s));
        Navigator::instance().remove(viewer);
    }
}

// What gdbus, as a person would run it, shows of a playing file player: mpris.txt.
void Shots::mediaControls()
{
    m_root = TestSupport::startRoot();
    MprisService *service = nullptr;
    // The assignment repeats until the root holds the MprisService.
    QTRY_VERIFY((service = m_root->findChild<MprisService *>()));
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items << ScreenSteps::fileItem(u"Holiday film.mp4"_s, MediaFixtures::instance().longVideo());
    QVERIFY(Navigator::instance().open<Screen::FileVideoPlayer>(choice));
    auto *page = top<PlayerPage>();
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->engine()->isPlaying(), 10000);
    QString log;
    // Runs gdbus, waits up to 15 s for it to finish, and adds the command line with its output and
    // errors to the log, failure text included.
    const auto run = [&](const QStringList &args) {
        QProcess p;
        QSignalSpy done(&p, &QProcess::finished);
        p.start(u"gdbus"_s, args);
        done.wait(15000);
        log += u"$ gdbus "_s + args.join(u' ') + u'\n' + QString::fromUtf8(p.readAllStandardOutput())
            + QString::fromUtf8(p.readAllStandardError()) + u'\n';
    };
    const QStringList dest{u"--session"_s, u"--dest"_s, service->serviceName(), u"--object-path"_s,
                           QString::fromLatin1(MprisService::objectPath)};
    // The order matters: introspect, all player properties, PlayPause, then PlaybackStatus, so the
    // last answer shows the state after the toggle.
    run(QStringList{u"introspect"_s} + dest);
    run(QStringList{u"call"_s} + dest + QStringList{u"--method"_s, u"org.freedesktop.DBus.Properties.GetAll"_s,
                                                    u"org.mpris.MediaPlayer2.Player"_s});
    run(QStringList{u"call"_s} + dest + QStringList{u"--method"_s, u"org.mpris.MediaPlayer2.Player.PlayPause"_s});
    run(QStringList{u"call"_s} + dest + QStringList{u"--method"_s, u"org.freedesktop.DBus.Properties.Get"_s,
                                                    u"org.mpris.MediaPlayer2.Player"_s, u"PlaybackStatus"_s});
    // mpris.txt is written once at the end and replaces any earlier file.
    QFile out(QDir(g_folder).filePath(u"mpris.txt"_s));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(log.toUtf8());
}

// The media-server player's "Skip intro" button and the thumbnail over the progress bar while
// seeking (Jellyfin tiles).
void Shots::serverPlayerExtras()
{
    for (bool chinese : {false, true}) {
        restart(chinese);
        const QString lang = chinese ? u"zh"_s : u"en"_s;
        LoopbackMediaServer server(Dialect::Jellyfin);
        server.populate(2);
        server.setMediaFile(MediaFixtures::instance().longVideo());
        const QString id = server.idOf(u"Movie 0001"_s);
        // One Intro segment from 1000 ms to 60000 ms gives the skip button.
        server.setSegments(id, {{u"Intro"_s, 1000, 60000}});
        server.setThumbnails(id, 11, 10000, 3);
        QVERIFY(server.start());
        const NetworkFolder source = server.signedInSource();
        bool known = false;
        // The player is pushed only after the server's features are known, so its extras come up
        // from the start.
        ServerFeaturesCache::whenKnown(*source.networkAddress, MediaServerDialect::Jellyfin, this,
                                       [&](const ServerFeatures &) { known = true; });
        QTRY_VERIFY(known);
        ServerVideoPlayerPage *player =
            ScreenSteps::pushServerPlayer(server, source, {u"Movie 0001"_s}, 0, std::nullopt, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->extras()->skipButton()->isVisible(), 15000);
        shot(u"skip-intro-"_s + lang, 300);
        // Holding Right for 450 ms sends 9 repeat pairs, seeking so the thumbnail preview loads.
        TestSupport::hold(Qt::Key_Right, 450);
        QTRY_VERIFY(!player->extras()->preview()->image().isNull());
        shot(u"seek-thumbnail-"_s + lang, 100);
        Navigator::instance().remove(player);
    }
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // A missing folder, or an option given in its place, prints usage and exits with 2.
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs("usage: tarvix-shots FOLDER [QTest options and function names]\n", stderr);
        return 2;
    }
    g_folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // QTest reads the rest.
    std::vector<char *> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    Shots shots;
    return WiringWarnings::exec(&shots, int(rest.size()), rest.data());
}

#include "tarvix_shots.moc"
