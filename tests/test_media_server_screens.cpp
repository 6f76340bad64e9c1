#include "app/FileArgument.h"
#include "app/MyApp.h"
#include "controls/DialogBox.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "core/SourceStore.h"
#include "files/LibrarySettingPage.h"
#include "core/MediaServerApi.h"
#include "core/ServerFeaturesCache.h"
#include "media_server/MediaServerAddPage.h"
#include "media_server/NextUpCard.h"
#include "media_server/QuickConnectDialog.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "player/MediaEngine.h"
#include "player/VideoDrawing.h"
#include "support/MediaFixtures.h"
#include "player/ChoiceMenu.h"
#include "support/LoopbackMediaServer.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/Language.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QLineEdit>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

Q_DECLARE_METATYPE(LoopbackMediaServer::Dialect)

namespace {

using Dialect = LoopbackMediaServer::Dialect;

// The reports the server received, as "kind item" lines.
QStringList reportLines(const LoopbackMediaServer &server)
{
    QStringList lines;
    for (const auto &[kind, request] : server.reports())
        lines << kind + u' ' + QJsonDocument::fromJson(request.body).object().value(u"ItemId"_s).toString();
    return lines;
}

QJsonObject bodyOf(const LoopbackMediaServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// The media-server sign-in form, opened from the Movies sources screen and driven by keys
// against the loopback server in both dialects.
class MediaServerScreensTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signInAddsTheSource_data();
    void signInAddsTheSource();
    void failedSignInKeepsTheForm();
    void quickConnect_data();
    void quickConnect();
    void nextEpisodeCountdown_data();
    void nextEpisodeCountdown();
    void schemeDropDown();
    void menuEntriesReadable();
    void playerStreamsAndReports_data();
    void playerStreamsAndReports();
    void playerAsksBeforeItShows();
    void reportsOnEveryRoadOut();
    void reportsAcrossCompletion();
    void reportsSayWherePlaybackIs();
    void failuresLeavePlaybackAlone();
    void anotherPlayerEndsThisOne();

private:
    MediaServerAddPage *openForm(const QString &kind);
    // Opens the player on items[index] of the server, with the given pace of progress reports.
    ServerVideoPlayerPage *play(const LoopbackMediaServer &server, const NetworkFolder &source, const QStringList &names,
                                int index, std::optional<qint64> startMs, int intervalMs);

    std::unique_ptr<MyApp> m_root;
};

void MediaServerScreensTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    QVERIFY2(!MediaFixtures::instance().longVideo().isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
    QVERIFY2(!MediaFixtures::instance().videoWithAudio().isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
}

ServerVideoPlayerPage *MediaServerScreensTest::play(const LoopbackMediaServer &server, const NetworkFolder &source,
                                                    const QStringList &names, int index,
                                                    std::optional<qint64> startMs, int intervalMs)
{
    return ScreenSteps::pushServerPlayer(const_cast<LoopbackMediaServer &>(server), source, names, index, startMs,
                                         intervalMs, u"First title"_s);
}

void MediaServerScreensTest::playerStreamsAndReports_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<bool>("sessionInReply");
    QTest::addRow("Emby") << Dialect::Emby << true;
    QTest::addRow("Jellyfin") << Dialect::Jellyfin << true;
    QTest::addRow("Jellyfin, no PlaySessionId in the reply") << Dialect::Jellyfin << false;
}

// A resumed movie, opened as the detail pages open it: the server is asked with the device
// profile; the stream carries the token in one comma-free header, intact, and no token in its
// address; the engine starts at the saved point; the GBK external subtitle, fetched with the
// source's own headers, shows as Chinese; start and progress (the first ten seconds after the
// start) carry the server's play session id, or the player's own when the reply has none;
// Back with the overlay hidden leaves and sends the stop.
void MediaServerScreensTest::playerStreamsAndReports()
{
    QFETCH(Dialect, dialect);
    QFETCH(bool, sessionInReply);
    LoopbackMediaServer server(dialect);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    server.setSendsPlaySessionId(sessionInReply);
    const QString id = server.idOf(u"Movie 0001"_s);
    server.addExternalSubtitle(id, 3, u"srt"_s, u"Chinese"_s, ScreenSteps::chineseSrt(u"这是中文字幕"_s, "GBK"));
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    const QString token = *source.token;

    ServerPlayback playback;
    playback.item.id = id;
    playback.item.name = u"Movie 0001"_s;
    playback.item.type = u"Movie"_s;
    playback.item.playbackPositionTicks = 300000000;
    playback.items = {playback.item};
    playback.title = u"Movie 0001"_s;
    playback.startMs = 30000;
    playback.source = source;
    QVERIFY(Navigator::instance().open<Screen::ServerVideoPlayer>(playback));
    auto *player = qobject_cast<ServerVideoPlayerPage *>(Navigator::instance().top());
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QCOMPARE(player->titleText(), u"Movie 0001"_s);
    QVERIFY(player->engine()->position().value_or(std::chrono::milliseconds(0)).count() >= 29000);
    // The saved point of the item stays what the opener knew: the reply has no UserData.
    QCOMPARE(player->playingItem().playbackPositionTicks, 300000000);

    const auto info = server.requests(u"/PlaybackInfo"_s);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info[0].body, PlaybackReports::playbackInfoBody());
    const auto streams = server.requests(u"/Videos/%1/stream"_s.arg(id));
    QVERIFY(!streams.isEmpty());
    for (const auto &r : streams) {
        QCOMPARE(r.path, server.prefix() + u"/Videos/%1/stream"_s.arg(id));
        QCOMPARE(r.rawQuery, u"static=true"_s);
        if (dialect == Dialect::Emby) {
            QCOMPARE(QString::fromUtf8(r.header("X-Emby-Token")), token);
        } else {
            QCOMPARE(QString::fromUtf8(r.header("Authorization")), u"MediaBrowser Token=\"%1\""_s.arg(token));
            QVERIFY(!r.hasHeader("X-Emby-Token"));
        }
    }
    const auto subtitles = server.requests(u"/Subtitles/3/Stream.srt"_s);
    QCOMPARE(subtitles.size(), 1);
    QCOMPARE(QString::fromUtf8(subtitles[0].header(dialect == Dialect::Emby ? "X-Emby-Authorization" : "Authorization")),
             *source.auth);
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), u"这是中文字幕"_s, 10000);

    const QString session = sessionInReply ? server.lastPlaySessionId() : player->playSessionId();
    QVERIFY(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(session).hasMatch());
    QCOMPARE(player->playSessionId(), session);
    QTRY_COMPARE_WITH_TIMEOUT(server.reports().size(), 2, 15000);
    // The server is asked before anything streams, and the start goes only once the stream
    // has been asked for, however early the question went.
    const auto all = server.requests();
    const auto firstOf = [&all](const QString &ending) {
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].path.endsWith(ending))
                return i;
        }
        return qsizetype(-1);
    };
    QVERIFY(firstOf(u"/PlaybackInfo"_s) >= 0);
    QVERIFY(firstOf(u"/PlaybackInfo"_s) < firstOf(u"/stream"_s));
    QVERIFY(firstOf(u"/stream"_s) < firstOf(u"/Sessions/Playing"_s));
    const auto reports = server.reports();
    QCOMPARE(reportLines(server), (QStringList{u"Playing "_s + id, u"Progress "_s + id}));
    const qint64 gap = reports[1].second.receivedMs - reports[0].second.receivedMs;
    // Ten seconds apart when sent; the start may reach the server a little late on a new connection.
    QVERIFY2(gap >= 9000, qPrintable(QString::number(gap)));
    const QJsonObject start = bodyOf(reports[0].second);
    QCOMPARE(start.value(u"PlaySessionId"_s).toString(), session);
    QCOMPARE(start.value(u"MediaSourceId"_s).toString(), id);
    const QJsonObject progress = bodyOf(reports[1].second);
    QCOMPARE(progress.value(u"PlaySessionId"_s).toString(), session);
    QVERIFY(progress.value(u"PositionTicks"_s).toInteger() >= 390000000);

    QVERIFY(!player->overlayShown());
    QPointer<ServerVideoPlayerPage> gone(player);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
    QTRY_COMPARE(server.reports().size(), 3);
    const auto stop = server.reports().last();
    QCOMPARE(stop.first, u"Stopped"_s);
    QCOMPARE(bodyOf(stop.second).value(u"PlaySessionId"_s).toString(), session);
    QVERIFY(bodyOf(stop.second).value(u"PositionTicks"_s).toInteger() >= 390000000);
    for (const auto &r : server.requests()) {
        QVERIFY(!r.rawQuery.contains(token));
        QVERIFY(!r.rawQuery.contains(u"api_key"_s, Qt::CaseInsensitive));
    }
}

// The server is asked how to play the item as soon as the player is made, before it is built
// up and shown; that one answer serves the open.
void MediaServerScreensTest::playerAsksBeforeItShows()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    QVERIFY(server.start());
    ServerPlayback playback;
    playback.item.id = server.idOf(u"Movie 0001"_s);
    playback.item.name = u"Movie 0001"_s;
    playback.item.type = u"Movie"_s;
    playback.items = {playback.item};
    playback.source = server.signedInSource();
    auto *player = new ServerVideoPlayerPage(playback, MyApp::instance()->playbackReports());
    QTRY_COMPARE(server.requests(u"/PlaybackInfo"_s).size(), 1);
    QVERIFY(!player->isVisible());
    Navigator::instance().push(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QCOMPARE(server.requests(u"/PlaybackInfo"_s).size(), 1);
    QTRY_COMPARE(reportLines(server), QStringList{u"Playing "_s + *playback.item.id});
    QPointer<ServerVideoPlayerPage> gone(player);
    Navigator::instance().remove(player);
    QTRY_VERIFY(!gone);
}

// Another episode chosen from the Episodes menu: a stop for the one that played, then the new
// one's playback information, open and start; its title "<series> <season>: <n> <name>". The
// title bar's close button leaves with a stop; so does the window closing while playing, its
// stop waited for before the program ends, and sent once.
void MediaServerScreensTest::reportsOnEveryRoadOut()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    const QString first = server.idOf(u"Opening"_s);
    const QString second = server.idOf(u"Second"_s);

    auto *player = play(server, source, {u"Opening"_s, u"Second"_s, u"Pilot"_s}, 0, std::nullopt, 400);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QCOMPARE(player->titleText(), u"First title"_s);
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(server).contains(u"Progress "_s + first), 5000);
    press(Qt::Key_Select);
    QCOMPARE(player->menuEntries(VideoPlayerPage::MenuKind::Episodes),
             (QStringList{u"1 Opening"_s, u"2 Second"_s, u"3 Pilot"_s}));
    player->menuButton(VideoPlayerPage::MenuKind::Episodes)->setFocus();
    press(Qt::Key_Select);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(player->currentIndex(), 1);
    QCOMPARE(player->titleText(), u"Lost Season 1: 2 Second"_s);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(server).contains(u"Playing "_s + second), 5000);
    QStringList lines = reportLines(server);
    lines.removeAll(u"Progress "_s + first);
    QCOMPARE(lines.mid(0, 3), (QStringList{u"Playing "_s + first, u"Stopped "_s + first, u"Playing "_s + second}));
    // The new start carries no position of the previous item.
    const auto starts = server.reports();
    QVERIFY(bodyOf(starts[reportLines(server).indexOf(u"Playing "_s + second)].second).value(u"PositionTicks"_s).toInteger()
            < 20000000);

    // Closed by the title bar's close button.
    QPointer<ServerVideoPlayerPage> gone(player);
    player->titleBar()->findChild<QAbstractButton *>(u"closeButton"_s)->click();
    QTRY_VERIFY(!gone);
    QTRY_COMPARE(reportLines(server).last(), u"Stopped "_s + second);

    // The window closes while playing: the stop reaches the server before the program ends.
    server.clearRequests();
    player = play(server, source, {u"Pilot"_s}, 0, std::nullopt, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(server).contains(u"Playing "_s + server.idOf(u"Pilot"_s)), 15000);
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    QCOMPARE(reportLines(server).last(), u"Stopped "_s + server.idOf(u"Pilot"_s));
    gone = player;
    Navigator::instance().remove(player);
    QTRY_VERIFY(!gone);
    QTest::qWait(200);
    QCOMPARE(reportLines(server).count(u"Stopped "_s + server.idOf(u"Pilot"_s)), 1);
}

// Playback goes on by itself to the next episode (stop, then start) and, after the last,
// the player closes with its stop.
void MediaServerScreensTest::reportsAcrossCompletion()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().videoWithAudio());
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    // The last two episodes of the series: after the last the server has no next one.
    const QString pilot = server.idOf(u"Sixth"_s);
    const QString fourth = server.idOf(u"Seventh"_s);
    auto *player = play(server, source, {u"Sixth"_s, u"Seventh"_s}, 0, std::nullopt, 10000);
    QPointer<ServerVideoPlayerPage> gone(player);
    QTRY_COMPARE_WITH_TIMEOUT(player->currentIndex(), 1, 15000);
    QCOMPARE(player->titleText(), u"Lost Season 2: 2 Seventh"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!gone, 15000);
    QTRY_COMPARE(reportLines(server), (QStringList{u"Playing "_s + pilot, u"Stopped "_s + pilot,
                                                   u"Playing "_s + fourth, u"Stopped "_s + fourth}));
    QCOMPARE(server.requests(u"/PlaybackInfo"_s).size(), 2);
}

void MediaServerScreensTest::nextEpisodeCountdown_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("key");
    QTest::addRow("Emby, Select plays it now") << Dialect::Emby << u"select"_s;
    QTest::addRow("Jellyfin, Select plays it now") << Dialect::Jellyfin << u"select"_s;
    QTest::addRow("Jellyfin, the countdown runs out") << Dialect::Jellyfin << QString();
    QTest::addRow("Emby, Back stays, then leaves") << Dialect::Emby << u"back"_s;
}

// The last episode of a season, its next one in the next season: the card counts down over
// the last seconds with the next episode's name; Select (or the end) plays it in the same
// player, the reports of the first complete before the next starts; Back hides the card and
// the player leaves at the end.
void MediaServerScreensTest::nextEpisodeCountdown()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, key);
    LoopbackMediaServer server(dialect);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    const QString fourth = server.idOf(u"Fourth"_s);
    const QString fifth = server.idOf(u"Fifth"_s);
    auto *player = play(server, source, {u"Pilot"_s, u"Fourth"_s}, 1, std::nullopt, 10000);
    QPointer<ServerVideoPlayerPage> alive(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(player->nextEpisode(), 10000);
    QCOMPARE(player->nextEpisode()->id, fifth);
    QVERIFY(player->nextUpCard()->isHidden());
    const qint64 length = player->engine()->duration()->count();
    player->engine()->seek(double(length - 6000) / 1000.0);
    QTRY_VERIFY_WITH_TIMEOUT(player->nextUpCard()->isVisible(), 10000);
    QVERIFY(player->nextUpCard()->seconds() >= 1 && player->nextUpCard()->seconds() <= 10);
    QVERIFY(player->nextUpCard()->countdownText().startsWith(u"Next episode in "_s));
    QCOMPARE(player->nextUpCard()->nameText(), u"Fifth"_s);
    QCOMPARE(focused(), static_cast<QWidget *>(player));
    const int before = player->nextUpCard()->seconds();
    if (key.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(player->nextUpCard()->seconds() < before || player->playingItem().id == fifth, 5000);
    if (key == u"back"_s) {
        press(Qt::Key_Escape);
        QVERIFY(player->nextUpCard()->isHidden());
        QVERIFY(alive);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 15000);
        QTRY_COMPARE(reportLines(server).last(), u"Stopped "_s + fourth);
        QCOMPARE(server.requests(u"/Items/%1/PlaybackInfo"_s.arg(fifth)).size(), 0);
        return;
    }
    if (key == u"select"_s)
        press(Qt::Key_Select);
    QTRY_COMPARE_WITH_TIMEOUT(player->playingItem().id, fifth, 15000);
    QCOMPARE(player->titleText(), u"Lost Season 2: 3 Fifth"_s);
    QCOMPARE(focused(), static_cast<QWidget *>(player));
    QVERIFY(!player->overlayShown());
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(server).contains(u"Playing "_s + fifth), 15000);
    const QStringList lines = reportLines(server);
    QCOMPARE(lines.mid(0, 2), (QStringList{u"Playing "_s + fourth, u"Stopped "_s + fourth}));
    QVERIFY(lines.indexOf(u"Stopped "_s + fourth) < lines.indexOf(u"Playing "_s + fifth));
    QVERIFY(player->nextUpCard()->isHidden());
}

// The start report says where playback starts (a resumed movie: its saved point, not 0); a
// seek back to 0:00 is reported as it is; an episode chosen from the Episodes menu starts at
// its own saved point, and its start says so.
void MediaServerScreensTest::reportsSayWherePlaybackIs()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    const QString second = server.idOf(u"Second"_s);
    server.entry(server.idOf(u"Opening"_s))->positionTicks = 0;
    server.entry(second)->positionTicks = 200000000;
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();
    const QString movie = server.idOf(u"Movie 0001"_s);
    const auto positionOf = [&](const QString &line) {
        const auto reports = server.reports();
        const qsizetype at = reportLines(server).indexOf(line);
        return at < 0 ? qint64(-1) : bodyOf(reports[at].second).value(u"PositionTicks"_s).toInteger();
    };

    auto *player = play(server, source, {u"Movie 0001"_s}, 0, 30000, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(server).contains(u"Playing "_s + movie), 15000);
    const qint64 start = positionOf(u"Playing "_s + movie);
    QVERIFY2(start >= 299000000 && start < 320000000, qPrintable(QString::number(start)));
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    player->engine()->pause();
    player->engine()->seek(0);
    QTRY_COMPARE_WITH_TIMEOUT(player->lastPositionMs(), 0, 10000);
    QPointer<ServerVideoPlayerPage> gone(player);
    Navigator::instance().remove(player);
    QTRY_VERIFY(!gone);
    QTRY_VERIFY(reportLines(server).contains(u"Stopped "_s + movie));
    QCOMPARE(positionOf(u"Stopped "_s + movie), 0);

    player = play(server, source, {u"Opening"_s, u"Second"_s}, 0, std::nullopt, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    press(Qt::Key_Select);
    player->menuButton(VideoPlayerPage::MenuKind::Episodes)->setFocus();
    press(Qt::Key_Select);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(player->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(server).contains(u"Playing "_s + second), 15000);
    const qint64 resumed = positionOf(u"Playing "_s + second);
    QVERIFY2(resumed >= 199000000 && resumed < 220000000, qPrintable(QString::number(resumed)));
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QVERIFY(player->engine()->position().value_or(std::chrono::milliseconds(0)).count() >= 19000);
    Navigator::instance().remove(player);
}

// A subtitle that answers 404 leaves the video playing without one; a stream that answers
// 401 says the video cannot be played, sends no start or progress and asks no more; Back
// leaves with one stop.
void MediaServerScreensTest::failuresLeavePlaybackAlone()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(3);
    server.setMediaFile(MediaFixtures::instance().longVideo());
    const QString movie = server.idOf(u"Movie 0001"_s);
    server.addExternalSubtitle(movie, 3, u"srt"_s, u"Gone"_s, {});
    const QString refused = server.idOf(u"Movie 0002"_s);
    server.setStreamStatus(refused, 401);
    QVERIFY(server.start());
    const NetworkFolder source = server.signedInSource();

    auto *player = play(server, source, {u"Movie 0001"_s}, 0, std::nullopt, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests(u"/Subtitles/3/Stream.srt"_s).size(), 1, 5000);
    QCOMPARE(server.requests(u"/Subtitles/3/Stream.srt"_s).first().status, 404);
    QTRY_COMPARE_WITH_TIMEOUT(player->menuEntries(VideoPlayerPage::MenuKind::Subtitles).last(), u"Gone"_s, 5000);
    QVERIFY(player->engine()->isPlaying());
    QCOMPARE(player->engine()->subtitleText(), QString());
    QCOMPARE(player->message(), QString());
    Navigator::instance().remove(player);
    QTRY_COMPARE(reportLines(server).last(), u"Stopped "_s + movie);

    server.clearRequests();
    player = play(server, source, {u"Movie 0002"_s}, 0, std::nullopt, 300);
    QTRY_COMPARE_WITH_TIMEOUT(player->message(), u"This video cannot be played"_s, 15000);
    QVERIFY(!player->spinnerShown());
    const qsizetype asked = server.requests(u"/stream"_s).size();
    QVERIFY(asked >= 1);
    QTest::qWait(1500);
    QCOMPARE(server.requests(u"/stream"_s).size(), asked);
    QCOMPARE(reportLines(server), QStringList());
    QPointer<ServerVideoPlayerPage> gone(player);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
    QTRY_COMPARE(reportLines(server), QStringList{u"Stopped "_s + refused});
}

void MediaServerScreensTest::init()
{
    TestSupport::removeStore();
    m_root = TestSupport::startRoot();
}

void MediaServerScreensTest::cleanup()
{
    m_root.reset();
}

MediaServerAddPage *MediaServerScreensTest::openForm(const QString &kind)
{
    Navigator::instance().open<Screen::MoviesSources>();
    auto *movies = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
    [&] { QTRY_COMPARE(focused(), movies->addButton()); }();
    press(Qt::Key_Select);
    DialogBox *dialog = nullptr;
    [&] { QTRY_VERIFY(dialog = m_root->findChild<DialogBox *>()); }();
    QStringList texts;
    TextButton *button = nullptr;
    for (TextButton *b : dialog->buttons()) {
        texts << b->text();
        if (b->text() == kind)
            button = b;
    }
    [&] { QCOMPARE(texts, (QStringList{u"Webdav"_s, u"Emby"_s, u"Jellyfin"_s, u"Local Folder"_s})); }();
    button->click();
    MediaServerAddPage *form = nullptr;
    [&] { QTRY_VERIFY(form = qobject_cast<MediaServerAddPage *>(Navigator::instance().top())); }();
    return form;
}

void MediaServerScreensTest::signInAddsTheSource_data()
{
    QTest::addColumn<LoopbackMediaServer::Dialect>("dialect");
    QTest::addColumn<QString>("kind");
    QTest::addRow("Emby") << LoopbackMediaServer::Dialect::Emby << u"Emby"_s;
    QTest::addRow("Jellyfin") << LoopbackMediaServer::Dialect::Jellyfin << u"Jellyfin"_s;
}

// "Add Media" offers both kinds; the form, filled by keys with an address typed without its
// scheme, signs in and hands the account back to the Movies list, which stores it.
void MediaServerScreensTest::signInAddsTheSource()
{
    QFETCH(LoopbackMediaServer::Dialect, dialect);
    QFETCH(QString, kind);
    LoopbackMediaServer server(dialect);
    server.populate(4);
    QVERIFY(server.start());
    auto *form = openForm(kind);
    QVERIFY(form);
    QCOMPARE(form->findChild<TitleBar *>()->title(), kind);
    QCOMPARE(form->nameRow()->text(), u"My"_s + kind);
    QTRY_COMPARE(focused(), form->urlRow()->field());
    QTest::keyClicks(focused(), server.address().mid(7) + u"/"_s);
    press(Qt::Key_Down);
    QTest::keyClicks(focused(), LoopbackMediaServer::userName);
    press(Qt::Key_Down);
    QCOMPARE(focused(), form->passwordRow()->field());
    QCOMPARE(form->passwordRow()->field()->echoMode(), QLineEdit::Password);
    // The password holds "ö", which key clicks cannot type.
    form->passwordRow()->setText(LoopbackMediaServer::password);
    press(Qt::Key_Down);
    QCOMPARE(focused(), form->saveButton());
    QCOMPARE(TestSupport::unnamedFocusables(form), QStringList());
    press(Qt::Key_Select);

    LibrarySettingPage *library = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(library = qobject_cast<LibrarySettingPage *>(Navigator::instance().top()), 10000);
    QCOMPARE(library->sources().size(), 1);
    const NetworkFolder added = library->sources().first();
    QCOMPARE(added.name, u"My"_s + kind);
    QCOMPARE(added.networkAddress, server.address());
    QCOMPARE(added.protocol, kind);
    QCOMPARE(added.type, NetworkFolder::movie);
    QCOMPARE(added.userID, server.userId());
    QCOMPARE(added.token, server.tokens().value(0));
    QVERIFY(added.auth->startsWith(dialect == LoopbackMediaServer::Dialect::Emby ? u"Emby UserId="_s : u"MediaBrowser "_s));
    const auto stored = SourceStore(*Global::instance().pref).sources(SourceStore::Area::Movie);
    QCOMPARE(stored, library->sources());
    QCOMPARE(server.requests().size(), 1);
}

void MediaServerScreensTest::quickConnect_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("then");
    QTest::addRow("approved") << u"10.10.3"_s << true << u"approve"_s;
    QTest::addRow("expired, then a new code") << u"10.9.0"_s << true << u"expire"_s;
    QTest::addRow("Back while polling") << u"12.0.0"_s << true << u"back"_s;
    QTest::addRow("switched off") << u"10.10.3"_s << false << QString();
    QTest::addRow("Jellyfin 10.8") << u"10.8.13"_s << true << QString();
}

// Quick Connect on the Jellyfin form, by keys: offered once the typed address answers that it
// has it (an old server is never asked, one switched off gets no Initiate); the code shows
// large; an approval stores the source as a password sign-in does; an expired code offers a
// new one; Back ends the polling.
void MediaServerScreensTest::quickConnect()
{
    QFETCH(QString, version);
    QFETCH(bool, enabled);
    QFETCH(QString, then);
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.setVersion(version);
    server.setQuickConnectEnabled(enabled);
    server.populate(2);
    QVERIFY(server.start());
    auto *form = openForm(u"Jellyfin"_s);
    QVERIFY(form);
    QTRY_COMPARE(focused(), form->urlRow()->field());
    QTest::keyClicks(focused(), server.address().mid(7));
    TextButton *offer = form->quickConnectButton();
    QVERIFY(offer);
    const auto quick = [&] {
        int n = 0;
        for (const auto &r : server.requests())
            n += r.path.startsWith(u"/QuickConnect/"_s) || r.path.contains(u"QuickConnect"_s) ? 1 : 0;
        return n;
    };
    if (then.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(ServerFeaturesCache::known(server.address()), 10000);
        if (enabled)
            QTest::qWait(300); // nothing is to come: give a wrong request the time to show
        else
            QTRY_COMPARE(server.requests(u"/QuickConnect/Enabled"_s).size(), 1);
        QVERIFY(offer->isHidden());
        QCOMPARE(server.requests(u"/QuickConnect/Initiate"_s).size(), 0);
        if (enabled)
            QCOMPARE(quick(), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(offer->isVisible(), 10000);
    form->saveButton()->setFocus();
    press(Qt::Key_Down);
    QCOMPARE(focused(), offer);
    press(Qt::Key_Select);
    QuickConnectDialog *dialog = nullptr;
    QTRY_VERIFY(dialog = m_root->findChild<QuickConnectDialog *>());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->code().isEmpty(), 10000);
    QCOMPARE(dialog->code(), server.quickConnectCode());
    QVERIFY(dialog->actionButton()->hasFocus());

    if (then == u"back"_s) {
        press(Qt::Key_Escape);
        QTRY_VERIFY(!m_root->findChild<QuickConnectDialog *>());
        const int sent = quick();
        QTest::qWait(QuickConnectDialog::pollMs + 500); // a poll would have gone by now
        QCOMPARE(quick(), sent);
        QCOMPARE(Navigator::instance().top(), form);
        return;
    }
    if (then == u"expire"_s) {
        server.expireQuickConnect();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->statusText(), u"The code has expired"_s, 10000);
        QCOMPARE(dialog->actionButton()->text(), u"New code"_s);
        QCOMPARE(focused(), dialog->actionButton());
        const QString old = dialog->code();
        press(Qt::Key_Select);
        QTRY_COMPARE(server.requests(u"/QuickConnect/Initiate"_s).size(), 2);
        QTRY_COMPARE(dialog->code(), server.quickConnectCode());
        QVERIFY(dialog->code() != old);
    }
    QVERIFY(server.approveQuickConnect(dialog->code()));
    LibrarySettingPage *library = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(library = qobject_cast<LibrarySettingPage *>(Navigator::instance().top()), 10000);
    QCOMPARE(library->sources().size(), 1);
    const NetworkFolder added = library->sources().first();
    QCOMPARE(added.name, u"MyJellyfin"_s);
    QCOMPARE(added.networkAddress, server.address());
    QCOMPARE(added.protocol, u"Jellyfin"_s);
    QCOMPARE(added.type, NetworkFolder::movie);
    QCOMPARE(added.userName, LoopbackMediaServer::userName);
    QCOMPARE(added.userID, server.userId());
    QVERIFY(server.tokens().contains(*added.token));
    QVERIFY(added.auth->startsWith(u"MediaBrowser "_s));
    QVERIFY(added.auth->endsWith(u"Token=\""_s + *added.token + u'"'));
    QCOMPARE(SourceStore(*Global::instance().pref).sources(SourceStore::Area::Movie), library->sources());
    const QByteArray header = server.requests(u"/QuickConnect/Initiate"_s).first().header("Authorization");
    QVERIFY(header.startsWith("MediaBrowser Client=") && !header.contains("Token"));
    QCOMPARE(server.requests(u"/AuthenticateWithQuickConnect"_s).last().header("Authorization"), header);
}

// A wrong password says so; the form stays open and filled, and nothing is stored.
void MediaServerScreensTest::failedSignInKeepsTheForm()
{
    LoopbackMediaServer server(LoopbackMediaServer::Dialect::Jellyfin);
    QVERIFY(server.start());
    auto *form = openForm(u"Jellyfin"_s);
    QVERIFY(form);
    form->urlRow()->setText(server.address());
    form->userRow()->setText(LoopbackMediaServer::userName);
    form->passwordRow()->setText(u"wrong"_s);
    form->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().contains(u"The server refused the user name or password"_s), 10000);
    QCOMPARE(Navigator::instance().top(), form);
    QCOMPARE(form->passwordRow()->text(), u"wrong"_s);
    QVERIFY(SourceStore(*Global::instance().pref).sources(SourceStore::Area::Movie).isEmpty());
    form->passwordRow()->setText(u"   "_s);
    form->saveButton()->click();
    QVERIFY(Toast::visibleTexts().contains(u"Password Can Not Be Null"_s));
    QCOMPARE(server.requests().size(), 1);
}

// The scheme drop-down is reached by keys: Left at the start of the address (not before)
// leads to it, Select offers http and https, the choice shows beside the address and Right
// goes back to the address, whose text is kept.
void MediaServerScreensTest::schemeDropDown()
{
    auto *form = openForm(u"Emby"_s);
    QVERIFY(form);
    QCOMPARE(form->schemeButton()->text(), u"http://"_s);
    QTRY_COMPARE(focused(), form->urlRow()->field());
    QTest::keyClicks(focused(), u"h:1"_s);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Left);
    QCOMPARE(focused(), form->urlRow()->field());
    QCOMPARE(form->urlRow()->field()->cursorPosition(), 0);
    press(Qt::Key_Left);
    QCOMPARE(focused(), form->schemeButton());
    press(Qt::Key_Select);
    ChoiceMenu *menu = nullptr;
    QTRY_VERIFY(menu = m_root->findChild<ChoiceMenu *>());
    QCOMPARE(menu->entries(), (QStringList{u"http"_s, u"https"_s}));
    QTRY_COMPARE(focused(), menu->list()->cellAt(0));
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_COMPARE(form->schemeButton()->text(), u"https://"_s);
    QCOMPARE(form->scheme(), u"https://"_s);
    QTRY_COMPARE(focused(), form->schemeButton());
    press(Qt::Key_Right);
    QCOMPARE(focused(), form->urlRow()->field());
    QCOMPARE(form->urlRow()->text(), u"h:1"_s);
}

// A subtitle's title as a server gives it shows whole in the players' menus; a longer one is
// cut in the middle, so that its start and its end ("External") stay.
void MediaServerScreensTest::menuEntriesReadable()
{
    const QString usual = u"Chinese GBK - SUBRIP - External"_s;
    const QString longer = u"Chinese Simplified and Traditional by a Fansub Group - SUBRIP - External"_s;
    auto *menu = ChoiceMenu::show({u"Off"_s, usual, longer}, 0, {});
    QTRY_VERIFY(!menu->shownEntry(2).isEmpty());
    QCOMPARE(menu->shownEntry(1), usual);
    const QString cut = menu->shownEntry(2);
    QVERIFY2(cut.contains(u'…') && cut.startsWith(u"Chinese Simp"_s) && cut.endsWith(u"External"_s), qPrintable(cut));
    menu->close();
}

// After a change the player makes itself (the next episode), the keys stay on the controls
// that show. One playback at a time: a file handed over while an item plays ends this player
// as its Back would, its stop sent, before the new player starts.
void MediaServerScreensTest::anotherPlayerEndsThisOne()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(2);
    server.setMediaFile(MediaFixtures::instance().videoWithAudio());
    QVERIFY(server.start());
    const QString fourth = server.idOf(u"Fourth"_s);
    auto *player = play(server, server.signedInSource(), {u"Pilot"_s, u"Fourth"_s}, 0, std::nullopt, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000);
    press(Qt::Key_Select);
    QCOMPARE(focused(), player->playButton());
    QTRY_COMPARE_WITH_TIMEOUT(player->currentIndex(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(server).contains(u"Playing "_s + fourth), 15000);
    QVERIFY(player->overlayShown());
    QCOMPARE(focused(), player->playButton());

    QPointer<ServerVideoPlayerPage> below(player);
    FileArgument::open(MediaFixtures::instance().videoWithAudio());
    QVERIFY(Navigator::instance().top() != below.data());
    QVERIFY(!Navigator::instance().pages().contains(below.data()));
    QTRY_VERIFY(reportLines(server).contains(u"Stopped "_s + fourth));
    QTRY_VERIFY(!below);
    QCOMPARE(reportLines(server).count(u"Stopped "_s + fourth), 1);
    Navigator::instance().remove(Navigator::instance().top());
}

TARVIX_TEST_MAIN(MediaServerScreensTest)
#include "test_media_server_screens.moc"
