#include "app/MyApp.h"
#include "controls/FocusButton.h"
#include "controls/Navigator.h"
#include "core/ServerFeaturesCache.h"
#include "core/Trickplay.h"
#include "media_server/NextUpCard.h"
#include "media_server/ServerPlayerExtras.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "player/MediaEngine.h"
#include "player/SeekPreview.h"
#include "setting/SettingCell.h"
#include "setting/SettingsPage.h"
#include "support/LoopbackMediaServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;
using Dialect = LoopbackMediaServer::Dialect;

Q_DECLARE_METATYPE(Dialect)

namespace {

qint64 positionMs(const ServerVideoPlayerPage *player)
{
    return player->engine()->position().value_or(std::chrono::milliseconds(0)).count();
}

// A row per dialect.
void addDialects()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addRow("Emby") << Dialect::Emby;
    QTest::addRow("Jellyfin") << Dialect::Jellyfin;
}

QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The media-server player's skip buttons and seek pictures, by keys against the loopback
// server in both dialects, and an old server that offers neither.
class ServerPlayerExtrasTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void skipIntroBySelect_data();
    void skipIntroBySelect();
    void backHidesTheButton();
    void skipsByItselfWhenSetTo();
    void skipCreditsEndsTheItem();
    void skipCreditsGoesToTheNextEpisodeCard();
    void thumbnailWhileSeeking_data();
    void thumbnailWhileSeeking();
    void oldServerShowsNone();

private:
    // A server of the dialect with "Movie 0001" playing the long video, its features known.
    std::unique_ptr<LoopbackMediaServer> server(Dialect dialect, const QString &version = QString());
    ServerVideoPlayerPage *play(LoopbackMediaServer &server, std::optional<qint64> startMs = std::nullopt,
                                const QStringList &names = {u"Movie 0001"_s}, int index = 0);

    std::unique_ptr<MyApp> m_root;
    NetworkFolder m_source;
};

void ServerPlayerExtrasTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    QVERIFY2(!MediaFixtures::instance().longVideo().isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
}

void ServerPlayerExtrasTest::init()
{
    TestSupport::removeStore();
    m_root = TestSupport::startRoot();
}

void ServerPlayerExtrasTest::cleanup()
{
    m_root.reset();
}

std::unique_ptr<LoopbackMediaServer> ServerPlayerExtrasTest::server(Dialect dialect, const QString &version)
{
    auto server = std::make_unique<LoopbackMediaServer>(dialect);
    if (!version.isEmpty())
        server->setVersion(version);
    server->populate(2);
    server->setMediaFile(MediaFixtures::instance().longVideo());
    if (!server->start())
        return nullptr;
    m_source = server->signedInSource();
    bool known = false;
    QObject context;
    ServerFeaturesCache::whenKnown(*m_source.networkAddress, dialect == Dialect::Emby ? MediaServerDialect::Emby
                                                                                      : MediaServerDialect::Jellyfin,
                                   &context, [&](const ServerFeatures &) { known = true; });
    [&] { QTRY_VERIFY(known); }();
    server->clearRequests();
    return server;
}

ServerVideoPlayerPage *ServerPlayerExtrasTest::play(LoopbackMediaServer &server, std::optional<qint64> startMs,
                                                   const QStringList &names, int index)
{
    auto *player = ScreenSteps::pushServerPlayer(server, m_source, names, index, startMs,
                                                 ServerVideoPlayerPage::progressIntervalMs, QString());
    [&] { QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 15000); }();
    return player;
}

void ServerPlayerExtrasTest::skipIntroBySelect_data()
{
    addDialects();
}

// As playback enters the intro, "Skip intro" shows with the keys on it; one Select puts the
// engine at the intro's end and the button goes. The segments were asked for beside the
// playback information, not after the first picture.
void ServerPlayerExtrasTest::skipIntroBySelect()
{
    QFETCH(Dialect, dialect);
    auto server = this->server(dialect);
    QVERIFY(server);
    const QString id = server->idOf(u"Movie 0001"_s);
    server->setSegments(id, {{u"Intro"_s, 2000, 60000}, {u"Outro"_s, 100000, 110000}});
    auto *player = play(*server);
    FocusButton *skip = player->extras()->skipButton();
    QTRY_VERIFY_WITH_TIMEOUT(skip->isVisible(), 10000);
    QCOMPARE(skip->text(), u"Skip intro"_s);
    QCOMPARE(focused(), skip);
    QVERIFY(positionMs(player) < 60000);
    press(Qt::Key_Select);
    QTRY_VERIFY_WITH_TIMEOUT(positionMs(player) >= 60000, 10000);
    QVERIFY(positionMs(player) < 63000);
    QVERIFY(!skip->isVisible());
    QCOMPARE(focused(), player);
    QCOMPARE(Navigator::instance().top(), player);

    const auto requests = server->requests();
    qsizetype info = -1, segments = -1, stream = -1;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const QString &path = requests[i].path;
        if (path.endsWith(u"/PlaybackInfo"_s) && info < 0)
            info = i;
        else if ((path.endsWith(u"/MediaSegments/"_s + id) || path.endsWith(u"/Items/"_s + id)) && segments < 0)
            segments = i;
        else if (path.endsWith(u"/stream"_s) && stream < 0)
            stream = i;
    }
    QVERIFY(info >= 0 && segments >= 0 && stream >= 0);
    QVERIFY2(segments < stream, "the segments are asked for beside the playback information");
}

// Back while the button shows hides it and keeps playing; it does not come back in the same
// intro.
void ServerPlayerExtrasTest::backHidesTheButton()
{
    auto server = this->server(Dialect::Jellyfin);
    QVERIFY(server);
    server->setSegments(server->idOf(u"Movie 0001"_s), {{u"Recap"_s, 1000, 60000}});
    auto *player = play(*server);
    FocusButton *skip = player->extras()->skipButton();
    QTRY_VERIFY_WITH_TIMEOUT(skip->isVisible(), 10000);
    QCOMPARE(skip->text(), u"Skip recap"_s);
    press(Qt::Key_Escape);
    QVERIFY(!skip->isVisible());
    QCOMPARE(Navigator::instance().top(), player);
    QCOMPARE(focused(), player);
    QVERIFY(player->engine()->isPlaying());
    const qint64 at = positionMs(player);
    QTRY_VERIFY_WITH_TIMEOUT(positionMs(player) >= at + 1500, 10000);
    QVERIFY(!skip->isVisible());
}

// An intro set to skip by itself (by keys on the settings screen) is skipped as playback
// enters it, with no button.
void ServerPlayerExtrasTest::skipsByItselfWhenSetTo()
{
    Navigator::instance().push(new SettingsPage);
    press(Qt::Key_Down);
    auto *row = qobject_cast<SettingCell *>(focused());
    QVERIFY(row);
    QCOMPARE(row->objectName(), u"skipIntroRow"_s);
    QCOMPARE(row->value(), u"Ask"_s);
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(row->value(), u"Automatically"_s);
    QCOMPARE(Global::instance().pref->text(StoreKeys::skipIntro), u"skip"_s);
    QCOMPARE(Global::instance().pref->text(StoreKeys::skipRecap).value_or(QString()), QString());
    Navigator::instance().pop();

    auto server = this->server(Dialect::Emby);
    QVERIFY(server);
    server->setSegments(server->idOf(u"Movie 0001"_s), {{u"Intro"_s, 1000, 70000}});
    auto *player = play(*server);
    QTRY_VERIFY_WITH_TIMEOUT(positionMs(player) >= 70000, 15000);
    QVERIFY(!player->extras()->skipButton()->isVisible());
}

// Credits that run to the end: Select leaves the item as if it had ended (the last one: the
// player closes), and the stop is reported.
void ServerPlayerExtrasTest::skipCreditsEndsTheItem()
{
    auto server = this->server(Dialect::Emby);
    QVERIFY(server);
    server->setSegments(server->idOf(u"Movie 0001"_s), {{u"Outro"_s, 100000, 0}});
    QPointer<ServerVideoPlayerPage> player = play(*server, 99000);
    QTRY_VERIFY_WITH_TIMEOUT(player->extras()->skipButton()->isVisible(), 10000);
    QCOMPARE(player->extras()->skipButton()->text(), u"Skip credits"_s);
    press(Qt::Key_Select);
    QTRY_VERIFY(!player);
    QTRY_VERIFY(!server->requests(u"/Sessions/Playing/Stopped"_s).isEmpty());
}

// Credits of an episode with a next one: Select goes to the countdown card of the next
// episode, over the last seconds, instead of leaving at once.
void ServerPlayerExtrasTest::skipCreditsGoesToTheNextEpisodeCard()
{
    auto server = this->server(Dialect::Jellyfin);
    QVERIFY(server);
    server->setSegments(server->idOf(u"Fourth"_s), {{u"Outro"_s, 60000, 110000}});
    auto *player = play(*server, 56000, {u"Pilot"_s, u"Fourth"_s}, 1);
    QTRY_VERIFY_WITH_TIMEOUT(player->nextEpisode(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->extras()->skipButton()->isVisible(), 10000);
    QCOMPARE(player->extras()->skipButton()->text(), u"Skip credits"_s);
    QVERIFY(player->nextUpCard()->isHidden());
    press(Qt::Key_Select);
    QTRY_VERIFY_WITH_TIMEOUT(player->nextUpCard()->isVisible(), 10000);
    const qint64 length = player->engine()->duration()->count();
    QTRY_VERIFY_WITH_TIMEOUT(positionMs(player) >= length - ServerVideoPlayerPage::countdownMs - 500, 10000);
    QVERIFY(!player->extras()->skipButton()->isVisible());
    QCOMPARE(player->playingItem().id, server->idOf(u"Fourth"_s));
}

void ServerPlayerExtrasTest::thumbnailWhileSeeking_data()
{
    addDialects();
}

// A held Right shows, above the time line, the thumbnail of the target the time display
// shows: Jellyfin's cell cut from its tile, Emby's image from the BIF archive.
void ServerPlayerExtrasTest::thumbnailWhileSeeking()
{
    QFETCH(Dialect, dialect);
    auto server = this->server(dialect);
    QVERIFY(server);
    const QString id = server->idOf(u"Movie 0001"_s);
    server->setThumbnails(id, 11, 10000, 3);
    auto *player = play(*server);
    TestSupport::hold(Qt::Key_Right, 500);
    SeekPreview *preview = player->extras()->preview();
    QTRY_VERIFY(preview->isVisible());
    const qint64 target = qint64(player->timeline().positionSeconds()) * 1000;
    QVERIFY(target >= 30000);
    QCOMPARE(preview->time(), player->timeline().positionText());
    QImage expected;
    if (dialect == Dialect::Jellyfin) {
        const Trickplay::Info info{320, 180, 3, 3, 11, 10000, id};
        const Trickplay::Cell cell = Trickplay::cellAt(info, target);
        expected = QImage::fromData(server->trickplayTile(id, cell.tile), "JPEG").copy(cell.x, cell.y, cell.width, cell.height);
    } else {
        expected = QImage::fromData(Trickplay::BifArchive::read(server->bifArchive(id))->imageAt(target), "JPEG");
    }
    QTRY_VERIFY(!preview->image().isNull());
    QCOMPARE(rgb(preview->image()), rgb(expected));
    // Once the seek is done, the box goes.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isVisible(), 10000);
}

// Jellyfin 10.8 has neither segments nor trickplay: nothing is asked for, no button shows and
// a seek shows no box.
void ServerPlayerExtrasTest::oldServerShowsNone()
{
    auto server = this->server(Dialect::Jellyfin, u"10.8.13"_s);
    QVERIFY(server);
    const QString id = server->idOf(u"Movie 0001"_s);
    server->setSegments(id, {{u"Intro"_s, 0, 60000}});
    server->setThumbnails(id, 11, 10000, 3);
    auto *player = play(*server);
    TestSupport::hold(Qt::Key_Right, 300);
    QTRY_VERIFY_WITH_TIMEOUT(!player->timeline().seeking(), 10000);
    QVERIFY(!player->extras()->skipButton()->isVisible());
    QVERIFY(!player->extras()->preview()->isVisible());
    QVERIFY(player->extras()->segments().isEmpty());
    for (const auto &r : server->requests())
        QVERIFY2(!r.path.contains(u"MediaSegments"_s) && !r.path.contains(u"Trickplay"_s)
                     && !r.path.endsWith(u"/Items/"_s + id),
                 qPrintable(r.path));
}

TARVIX_TEST_MAIN(ServerPlayerExtrasTest)
#include "test_server_player_extras.moc"
