#include "app/MyApp.h"
#include "controls/FailurePanel.h"
#include "controls/DialogBox.h"
#include "controls/ImageCache.h"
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
#include "core/MediaServerForm.h"
#include "media_server/DetailParts.h"
#include "media_server/MediaServerAddPage.h"
#include "controls/Icons.h"
#include "media_server/MovieCard.h"
#include "media_server/MovieDetailPage.h"
#include "media_server/MovieSearchPage.h"
#include "media_server/SeriesDetailPage.h"
#include "tool/Formatting.h"
#include "tool/HttpResult.h"
#include "player/ChoiceMenu.h"
#include "support/LoopbackMediaServer.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/Units.h"
#include "controls/Theme.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

Q_DECLARE_METATYPE(LoopbackMediaServer::Dialect)

using Dialect = LoopbackMediaServer::Dialect;

namespace {

QStringList texts(const QList<TextButton *> &buttons)
{
    QStringList list;
    for (const TextButton *b : buttons)
        list << b->text();
    return list;
}

QStringList names(const QList<Item> &items)
{
    QStringList list;
    for (const Item &i : items)
        list << i.name.value_or(QString());
    return list;
}

} // namespace

using ScreenSteps::PlayerProbe;

// The movie and series detail pages and the movie search, against the loopback server in
// both dialects, driven by keys; the player they open is a probe that keeps its argument.
class MediaServerDetailTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void movieDetailFacts_data() { dialects(); }
    void movieDetailFacts();
    void favouriteToggle_data() { dialects(); }
    void favouriteToggle();
    void watchedMarks_data() { dialects(); }
    void watchedMarks();
    void startDialogHandsOver_data();
    void startDialogHandsOver();
    void detailFailureKeepsPageUsable();
    void seriesSeasonsAndEpisodes_data() { dialects(); }
    void seriesSeasonsAndEpisodes();
    void seriesShapes_data();
    void seriesShapes();
    void lateSeasonReplyDropped();
    void searchTermsReachServerWhole_data();
    void searchTermsReachServerWhole();
    void searchByRemote();
    void searchCardNamesEndInEllipsis();
    void chineseDetailTexts();
    void introAtMostFiveLines();
    void detailsWithoutMediaSource();

private:
    void dialects();
    NetworkFolder signIn(LoopbackMediaServer &server);
    PlayerProbe *player() const { return dynamic_cast<PlayerProbe *>(Navigator::instance().top()); }

    std::unique_ptr<MyApp> m_root;
};

void MediaServerDetailTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
}

void MediaServerDetailTest::init()
{
    TestSupport::removeStore();
    ImageCache::instance().clear();
    m_root = TestSupport::startRoot();
    ScreenSteps::registerPlayerProbe();
}

void MediaServerDetailTest::dialects()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::newRow("Emby") << Dialect::Emby;
    QTest::newRow("Jellyfin") << Dialect::Jellyfin;
}

NetworkFolder MediaServerDetailTest::signIn(LoopbackMediaServer &server)
{
    return ScreenSteps::signInByApi(server);
}

void MediaServerDetailTest::cleanup()
{
    m_root.reset();
}






// The details of a movie as its page shows them: the director named though eight persons
// stand before him, the first two actors joined, lists joined with ",", eight persons kept,
// the stream of the first media source and its two external subtitles (of three) in stream
// order. By remote the focus starts on Play and moves to Favorites and the cast; Back leaves.
// A movie without a year shows an empty release, never "null".
void MediaServerDetailTest::movieDetailFacts()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(10);
    server.addDetailFixtures();
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    auto *page = ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0001"_s);
    QVERIFY(page);
    const QString id = server.idOf(u"Movie 0001"_s);
    const QString year = QString::number(server.entry(id)->year);
    QCOMPARE(page->factTexts(),
             (QStringList{u"Release："_s + year, u"Area：United States,United Kingdom"_s, u"Genres：Drama,Sci-Fi"_s,
                          u"Director：Jane Director"_s, u"Main Actors：Actor 1,Actor 2"_s,
                          u"Intro：The first film of the shelf."_s}));
    const Item &item = page->item();
    QCOMPARE(item.people.size(), 8);
    QCOMPARE(page->cast()->cards().size(), 8);
    QCOMPARE(page->cast()->cards().at(7)->person().name, u"Actor 8"_s);
    QCOMPARE(item.mediaSourceId, id);
    const QString videos = server.address() + server.prefix() + u"/Videos/"_s + id;
    QCOMPARE(item.url, videos + u"/stream?static=true"_s);
    QCOMPARE(item.subtitles.size(), 2);
    QCOMPARE(item.subtitles[0].displayTitle, u"Chinese - SUBRIP - External"_s);
    QCOMPARE(item.subtitles[0].url, videos + u'/' + id + u"/Subtitles/2/Stream.subrip"_s);
    QCOMPARE(item.subtitles[1].displayTitle, u"English - ASS - External"_s);
    QCOMPARE(item.subtitles[1].url, videos + u'/' + id + u"/Subtitles/4/Stream.ass"_s);
    QVERIFY(page->favorite());
    const auto details = server.requests(dialect == Dialect::Emby ? u"/emby/Users/%1/Items/%2"_s.arg(server.userId(), id)
                                                                  : u"/Items/"_s + id);
    QCOMPARE(details.size(), 1);
    QCOMPARE(details[0].status, 200);

    QTRY_COMPARE(focused(), page->playButton());
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->favoriteButton());
    press(Qt::Key_Left);
    QCOMPARE(focused(), page->playButton());
    press(Qt::Key_Down);
    QCOMPARE(focused(), page->cast()->cards().at(0));
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->cast()->cards().at(1));
    press(Qt::Key_Up);
    QVERIFY(focused() == page->playButton() || focused() == page->favoriteButton());
    // Up from the rightmost tile of the first row: the nearest buttons above, not the title
    // bar's buttons at the window's right end.
    PersonCard *rightmost = page->cast()->cards().at(0);
    for (PersonCard *card : page->cast()->cards()) {
        if (card->y() == rightmost->y() && card->x() > rightmost->x())
            rightmost = card;
    }
    QVERIFY(rightmost != page->cast()->cards().at(0));
    rightmost->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Up);
    QVERIFY2(focused() == page->playButton() || focused() == page->favoriteButton()
                 || focused() == page->watchedButton(),
             qPrintable(focused() ? focused()->objectName() : u"none"_s));
    QCOMPARE(TestSupport::unnamedFocusables(page), QStringList());
    press(Qt::Key_Escape);
    QTRY_VERIFY(Navigator::instance().top() != page);

    auto *plain = ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0007"_s);
    QVERIFY(plain);
    QCOMPARE(plain->factTexts().at(0), u"Release："_s);
    QCOMPARE(plain->factTexts().at(3), u"Director："_s);
}

// Favorites flips the heart at once and sends the mark's removal, then the mark, in the
// source's dialect; the server follows, even when the page is left right after the press,
// and the page opened again shows the server's state. A mark the server does not take puts
// the heart back and says why.
void MediaServerDetailTest::favouriteToggle()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    auto *page = ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0001"_s);
    QVERIFY(page);
    const QString id = page->item().id.value_or(QString());
    QVERIFY(page->favorite());
    QCOMPARE(page->favoriteButton()->glyphColour(), Theme::red);
    const QString path = dialect == Dialect::Emby ? u"/emby/Users/%1/FavoriteItems/%2"_s.arg(server.userId(), id)
                                                  : u"/UserFavoriteItems/"_s + id;
    const auto marks = [&] { return server.requests(u"FavoriteItems/"_s + id); };
    QTRY_COMPARE(focused(), page->playButton());
    press(Qt::Key_Right);
    press(Qt::Key_Select);
    QVERIFY(!page->favorite());
    QCOMPARE(page->favoriteButton()->glyphColour(), QColor(Qt::white));
    QTRY_COMPARE(marks().size(), 1);
    QCOMPARE(marks()[0].method, QByteArray("DELETE"));
    QCOMPARE(marks()[0].path, path);
    QCOMPARE(marks()[0].status, 200);
    QCOMPARE(marks()[0].body, QByteArray());
    if (dialect == Dialect::Jellyfin)
        QCOMPARE(marks()[0].queryValue(u"userId"_s), server.userId());
    QVERIFY(!server.entry(id)->favorite);
    press(Qt::Key_Select);
    QVERIFY(page->favorite());
    QTRY_COMPARE(marks().size(), 2);
    QCOMPARE(marks()[1].method, QByteArray("POST"));
    QCOMPARE(marks()[1].path, path);
    QVERIFY(server.entry(id)->favorite);

    press(Qt::Key_Select);
    press(Qt::Key_Escape);
    QTRY_VERIFY(Navigator::instance().top() != page);
    QTRY_COMPARE(marks().size(), 3);
    QTRY_VERIFY(!server.entry(id)->favorite);
    auto *again = ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0001"_s);
    QVERIFY(again);
    QVERIFY(!again->favorite());
    QCOMPARE(again->favoriteButton()->glyphColour(), QColor(Qt::white));

    server.setFault(u"FavoriteItems/"_s + id, {.status = 500});
    QTRY_COMPARE(focused(), again->playButton());
    press(Qt::Key_Right);
    press(Qt::Key_Select);
    QVERIFY(again->favorite());
    QTRY_VERIFY(!again->favorite());
    QCOMPARE(again->favoriteButton()->glyphColour(), QColor(Qt::white));
    HttpResult refused;
    refused.kind = HttpResult::Kind::Status;
    refused.status = 500;
    QTRY_VERIFY(Toast::visibleTexts().contains(MediaServerApi::outcomeOf(refused).reason));
    QCOMPARE(focused(), again->favoriteButton());
    QVERIFY(!server.entry(id)->favorite);
}

// Mark as watched and unwatched by keys: each dialect's route, the button's label at once,
// the ticks of a series' episodes, the state after a reload; a failed mark says why beside
// the button and leaves the old state (and the focus).
void MediaServerDetailTest::watchedMarks()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(4);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    const bool emby = dialect == Dialect::Emby;
    const QString lost = server.idOf(u"Lost"_s);
    const auto marks = [&](const QString &id) { return server.requests(u"PlayedItems/"_s + id); };
    const QString path = emby ? u"/emby/Users/%1/PlayedItems/%2"_s.arg(server.userId(), lost) : u"/UserPlayedItems/"_s + lost;

    auto *series = ScreenSteps::openDetail<SeriesDetailPage>(server, source, u"Lost"_s);
    QVERIFY(series);
    QTRY_VERIFY(!series->loadingEpisodes());
    QCOMPARE(series->watchedButton()->label(), u"Mark as watched"_s);
    const auto ticks = [&] {
        QString shown;
        for (const TextButton *b : series->episodeButtons())
            shown += b->cornerGlyph() == Icons::check ? u'✓' : u'-';
        return shown;
    };
    QCOMPARE(ticks(), u"----"_s);
    series->watchedButton()->setFocus();
    press(Qt::Key_Select);
    QCOMPARE(series->watchedButton()->label(), u"Mark as unwatched"_s);
    QTRY_COMPARE(marks(lost).size(), 1);
    QCOMPARE(marks(lost)[0].method, QByteArray("POST"));
    QCOMPARE(marks(lost)[0].path, path);
    QCOMPARE(marks(lost)[0].rawQuery, emby ? QString() : u"userId="_s + server.userId());
    QTRY_COMPARE(ticks(), u"✓✓✓✓"_s);
    QVERIFY(series->episodeButtons().at(0)->accessibleName().endsWith(u"watched"_s));
    QCOMPARE(focused(), series->watchedButton());
    press(Qt::Key_Escape);
    QTRY_VERIFY(Navigator::instance().top() != series);

    series = ScreenSteps::openDetail<SeriesDetailPage>(server, source, u"Lost"_s);
    QVERIFY(series);
    QTRY_VERIFY(!series->loadingEpisodes());
    QVERIFY(series->played());
    QCOMPARE(series->watchedButton()->label(), u"Mark as unwatched"_s);
    QTRY_COMPARE(ticks(), u"✓✓✓✓"_s);
    series->watchedButton()->setFocus();
    press(Qt::Key_Select);
    QTRY_COMPARE(marks(lost).size(), 2);
    QCOMPARE(marks(lost)[1].method, QByteArray("DELETE"));
    QCOMPARE(marks(lost)[1].path, path);
    QTRY_COMPARE(ticks(), u"----"_s);
    press(Qt::Key_Escape);
    QTRY_VERIFY(Navigator::instance().top() != series);

    const QString movie = server.idOf(u"Movie 0002"_s);
    server.setFault(u"PlayedItems/"_s + movie, {.status = 500});
    auto *page = ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0002"_s);
    QVERIFY(page);
    QTRY_VERIFY(page->markFailure()->isHidden());
    page->watchedButton()->setFocus();
    press(Qt::Key_Select);
    QTRY_VERIFY(page->markFailure()->isVisible());
    HttpResult refused;
    refused.kind = HttpResult::Kind::Status;
    refused.status = 500;
    QVERIFY(page->markFailure()->text().contains(MediaServerApi::outcomeOf(refused).reason));
    QVERIFY(!page->played());
    QCOMPARE(page->watchedButton()->label(), u"Mark as watched"_s);
    QCOMPARE(focused(), page->watchedButton());
    QVERIFY(!server.entry(movie)->played);
    server.clearFaults();
    press(Qt::Key_Select);
    QTRY_VERIFY(server.entry(movie)->played);
    QVERIFY(page->markFailure()->isHidden());
    QCOMPARE(page->watchedButton()->label(), u"Mark as unwatched"_s);
}

void MediaServerDetailTest::startDialogHandsOver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("button");      // -1: no dialog, 0 or 1: that button, 2: Back
    QTest::addColumn<qint64>("startMs");  // -1: from the beginning; -2: no player
    // "Movie 0002" has 12000000001 ticks saved: 1200001 ms, rounded up.
    QTest::newRow("saved, from the beginning") << u"Movie 0002"_s << 0 << qint64(-1);
    QTest::newRow("saved, from the position") << u"Movie 0002"_s << 1 << qint64(1200001);
    QTest::newRow("saved, dismissed") << u"Movie 0002"_s << 2 << qint64(-2);
    QTest::newRow("nothing saved") << u"Movie 0003"_s << -1 << qint64(-1);
}

// Play on a movie with a saved position asks where to start; each button hands the player
// the movie alone (with its stream and subtitles), its name as the title, index 0 and the
// start chosen; Back on the dialog plays nothing. Without a position Play plays at once.
void MediaServerDetailTest::startDialogHandsOver()
{
    QFETCH(QString, name);
    QFETCH(int, button);
    QFETCH(qint64, startMs);
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    auto *page = ScreenSteps::openDetail<MovieDetailPage>(server, source, name);
    QVERIFY(page);
    QTRY_COMPARE(focused(), page->playButton());
    press(Qt::Key_Select);
    if (button >= 0) {
        DialogBox *box = nullptr;
        QTRY_VERIFY(box = m_root->findChild<DialogBox *>());
        QCOMPARE(texts(box->buttons()), (QStringList{u"Play from the beginning"_s, u"Play From 20:00"_s}));
        QCOMPARE(focused(), box->buttons().at(1));
        if (button == 2) {
            press(Qt::Key_Escape);
            QTRY_VERIFY(!Navigator::instance().topOverlay());
            QTest::qWait(100);
            QCOMPARE(Navigator::instance().top(), page);
            QCOMPARE(focused(), page->playButton());
            return;
        }
        box->buttons().at(button)->setFocus();
        press(Qt::Key_Select);
    }
    PlayerProbe *probe = nullptr;
    QTRY_VERIFY(probe = player());
    const ServerPlayback &p = probe->playback;
    QCOMPARE(p.startMs, startMs < 0 ? std::optional<qint64>() : std::optional<qint64>(startMs));
    QCOMPARE(p.title, name);
    QCOMPARE(p.item, page->item());
    QVERIFY(p.item.url.value_or(QString()).endsWith(u"/stream?static=true"_s));
    QCOMPARE(p.items, QList<Item>{page->item()});
    QCOMPARE(p.index, 0);
    QCOMPARE(p.source, source);
}

// The details cannot be read: the reason and a focused Retry in place of the page; once the
// server answers again, Retry shows the page and Play works.
void MediaServerDetailTest::detailFailureKeepsPageUsable()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    server.setFault(u"/Items/"_s + server.idOf(u"Movie 0002"_s), {.status = 500, .body = "boom"});
    auto *page = ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0002"_s);
    QVERIFY(page);
    QTRY_COMPARE(page->failurePanel()->reason(), u"The server answered HTTP 500"_s);
    QTRY_COMPARE(focused(), page->failurePanel()->retryButton());
    QVERIFY(!page->playButton()->isVisible());
    server.clearFaults();
    press(Qt::Key_Select);
    QTRY_VERIFY(page->failurePanel()->isHidden());
    QCOMPARE(page->factTexts().at(0), u"Release："_s + page->item().year.value_or(QString()));
    QTRY_COMPARE(focused(), page->playButton());
    // Play works again: at once, or asking first where to start from the point the details
    // brought.
    press(Qt::Key_Select);
    QTRY_VERIFY(player() || (page->resumeTicks() > 0 && Navigator::instance().topOverlay()));
}

// A series of two seasons: the season row, the first season's episodes as buttons 1 to 4 with
// the focus on the first; Season 2 (episodes numbered 5, 6, 7 by the server) shows buttons
// 1, 2, 3, and its third plays at once with the season as the list and the title made of
// series, season, full-width colon, button number and name. An episode with a saved position
// asks first.
void MediaServerDetailTest::seriesSeasonsAndEpisodes()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(10);
    server.addDetailFixtures();
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    auto *page = ScreenSteps::openDetail<SeriesDetailPage>(server, source, u"Lost"_s);
    QVERIFY(page);
    QTRY_VERIFY(!page->loadingEpisodes());
    QCOMPARE(page->factTexts(), (QStringList{u"Release：2004"_s, u"Genres：Drama,Mystery"_s,
                                             u"Main Actors：Ann Actor,Ben Actor"_s,
                                             u"Intro：Survivors of a plane crash on a strange island."_s}));
    QVERIFY(page->favorite());
    QCOMPARE(page->cast()->cards().size(), 3);
    QCOMPARE(page->seasons().size(), 2);
    QVERIFY(page->seasonRow()->isVisible());
    QCOMPARE(texts(page->episodeButtons()), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QTRY_COMPARE(focused(), page->episodeButtons().at(0));
    const auto episodes = server.requests(u"/Episodes"_s);
    QCOMPARE(episodes.size(), 1);
    QCOMPARE(episodes[0].queryValue(u"SeasonId"_s), page->seasons().at(0).id);
    QCOMPARE(episodes[0].queryValue(u"UserId"_s), server.userId());

    press(Qt::Key_Up);
    QCOMPARE(focused(), page->seasonRow()->cellAt(0));
    press(Qt::Key_Right);
    press(Qt::Key_Select);
    QCOMPARE(page->selectedSeason(), 1);
    QTRY_COMPARE(names(page->episodes()), (QStringList{u"Fifth"_s, u"Sixth"_s, u"Seventh"_s}));
    QTRY_VERIFY(!page->loadingEpisodes());
    QCOMPARE(texts(page->episodeButtons()), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QVERIFY(page->seasonRow()->cellAt(1)->accessibleName().endsWith(u"selected"_s));
    QVERIFY(!page->seasonRow()->cellAt(0)->accessibleName().endsWith(u"selected"_s));
    press(Qt::Key_Down);
    QVERIFY(page->episodeButtons().contains(focused()));
    page->episodeButtons().at(2)->setFocus();
    press(Qt::Key_Select);
    PlayerProbe *probe = nullptr;
    QTRY_VERIFY(probe = player());
    QCOMPARE(probe->playback.title, u"Lost Season 2： 3 Seventh"_s);
    QCOMPARE(names(probe->playback.items), (QStringList{u"Fifth"_s, u"Sixth"_s, u"Seventh"_s}));
    QCOMPARE(probe->playback.index, 2);
    QCOMPARE(probe->playback.item.id, server.idOf(u"Seventh"_s));
    QCOMPARE(probe->playback.startMs, std::optional<qint64>());
    QCOMPARE(probe->playback.source, source);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);

    // Season 1's third episode, "Pilot", was left at 10 minutes.
    page->seasonRow()->setCurrentIndex(0, true);
    press(Qt::Key_Select);
    QTRY_COMPARE(page->episodeButtons().size(), 4);
    page->episodeButtons().at(2)->setFocus();
    press(Qt::Key_Select);
    DialogBox *box = nullptr;
    QTRY_VERIFY(box = m_root->findChild<DialogBox *>());
    QCOMPARE(texts(box->buttons()), (QStringList{u"Play from the beginning"_s, u"Play From 10:00"_s}));
    press(Qt::Key_Select);
    QTRY_VERIFY(probe = player());
    QCOMPARE(probe->playback.startMs, std::optional<qint64>(600000));
    QCOMPARE(probe->playback.title, u"Lost Season 1： 3 Pilot"_s);
    QCOMPARE(probe->playback.index, 2);
    QCOMPARE(probe->playback.items.size(), 4);
}

void MediaServerDetailTest::seriesShapes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("seasonsFail");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("episodeArea");
    QTest::newRow("one season") << u"Dark"_s << false << QStringList{u"1"_s, u"2"_s} << true;
    QTest::newRow("no season") << u"Quiet"_s << false << QStringList() << false;
    QTest::newRow("seasons fail") << u"Lost"_s << true << QStringList() << false;
}

// One season: its episodes but no season row. No season, or seasons that cannot be read:
// the info row and the cast only, and no episode request.
void MediaServerDetailTest::seriesShapes()
{
    QFETCH(QString, name);
    QFETCH(bool, seasonsFail);
    QFETCH(QStringList, buttons);
    QFETCH(bool, episodeArea);
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(10);
    server.addDetailFixtures();
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    if (seasonsFail)
        server.setFault(u"/Seasons"_s, {.status = 500, .body = "boom"});
    auto *page = ScreenSteps::openDetail<SeriesDetailPage>(server, source, name);
    QVERIFY(page);
    QTRY_VERIFY(!page->loadingEpisodes());
    QVERIFY(!page->seasonRow()->isVisible());
    QCOMPARE(texts(page->episodeButtons()), buttons);
    QCOMPARE(page->findChild<QWidget *>(u"episodeButtons"_s)->isVisible(), episodeArea);
    QCOMPARE(server.requests(u"/Episodes"_s).size(), episodeArea ? 1 : 0);
    QVERIFY(page->cast()->isVisible());
    QVERIFY(!page->factTexts().at(0).contains(u"null"_s));
    QTRY_VERIFY(focused() && page->isAncestorOf(focused()));
}

// A season chosen while the list of the one before is still on its way: the late reply of
// the earlier season never lands in the list shown.
void MediaServerDetailTest::lateSeasonReplyDropped()
{
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    server.setDelay(u"/Episodes"_s, 1500);
    auto *page = ScreenSteps::openDetail<SeriesDetailPage>(server, source, u"Lost"_s);
    QVERIFY(page);
    QVERIFY(page->loadingEpisodes());
    server.setDelay(u"/Episodes"_s, 0);
    emit page->seasonRow()->activated(1);
    QTRY_COMPARE(names(page->episodes()), (QStringList{u"Fifth"_s, u"Sixth"_s, u"Seventh"_s}));
    QCOMPARE(server.requests(u"/Episodes"_s).size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!page->loadingEpisodes(), 5000);
    QCOMPARE(names(page->episodes()), (QStringList{u"Fifth"_s, u"Sixth"_s, u"Seventh"_s}));
    QCOMPARE(texts(page->episodeButtons()), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

void MediaServerDetailTest::searchTermsReachServerWhole_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("hits");
    QTest::newRow("ampersand, number sign") << Dialect::Emby << u"Tom & Jerry #1"_s << u"Tom & Jerry #1"_s
                                            << QStringList{u"Tom & Jerry #1"_s};
    QTest::newRow("percent, plus, trimmed") << Dialect::Jellyfin << u"  100% Pure + Simple "_s
                                            << u"100% Pure + Simple"_s << QStringList{u"100% Pure + Simple"_s};
    QTest::newRow("Chinese with a space") << Dialect::Emby << u"流浪 地球"_s << u"流浪 地球"_s
                                          << QStringList{u"流浪 地球"_s};
    QTest::newRow("query characters, no hit") << Dialect::Jellyfin << u"a+b&c=d#e%f?g/h"_s
                                              << u"a+b&c=d#e%f?g/h"_s << QStringList();
}

// The typed term, trimmed, is the one search value the server reads ("+" sent as %2B, so a
// server does not read it as a space); the hits show as cards, none as "Result：Null".
void MediaServerDetailTest::searchTermsReachServerWhole()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, typed);
    QFETCH(QString, term);
    QFETCH(QStringList, hits);
    LoopbackMediaServer server(dialect);
    server.populate(10);
    server.addDetailFixtures();
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    QVERIFY(Navigator::instance().open<Screen::MovieSearch>(source));
    auto *page = qobject_cast<MovieSearchPage *>(Navigator::instance().top());
    QVERIFY(page);
    QTRY_COMPARE(focused(), page->field());
    if (typed.front().unicode() < 128)
        QTest::keyClicks(page->field(), typed);
    else
        page->field()->setText(typed);
    press(Qt::Key_Return);
    QTRY_VERIFY(page->searched());
    const auto sent = server.requests(dialect == Dialect::Emby ? u"/emby/Users/%1/Items"_s.arg(server.userId())
                                                               : u"/Items"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].queryValue(u"SearchTerm"_s), term);
    QVERIFY(!sent[0].rawQuery.section(u"SearchTerm="_s, 1).section(u'&', 0, 0).contains(u'+'));
    QCOMPARE(sent[0].queryValue(u"IncludeItemTypes"_s), u"Movie,Series"_s);
    QCOMPARE(names(page->items()), hits);
    QCOMPARE(page->results()->isVisible(), !hits.isEmpty());
    QCOMPARE(page->nullText()->isVisible(), hits.isEmpty());
}

// The search page by remote: a blank term gives the toast and sends nothing; Down from the
// field reaches the buttons, then the cards (96 x 133 units), where Left stays and Right
// moves; Select opens a movie's page, a series' page for a series; a failed search says why
// with Retry, never "Result：Null"; Clear returns to the first state; Back from the field
// leaves the screen.
void MediaServerDetailTest::searchByRemote()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    QVERIFY(Navigator::instance().open<Screen::MovieSearch>(source));
    auto *page = qobject_cast<MovieSearchPage *>(Navigator::instance().top());
    QVERIFY(page);
    QTRY_COMPARE(focused(), page->field());
    QCOMPARE(page->field()->placeholderText(), u"Input Keywords"_s);
    QTest::keyClicks(page->field(), u"   "_s);
    press(Qt::Key_Return);
    QVERIFY(Toast::visibleTexts().contains(u"Input Keywords"_s));
    QTest::qWait(100);
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!page->nullText()->isVisible());

    page->field()->clear();
    QTest::keyClicks(page->field(), u"Movie 000"_s);
    press(Qt::Key_Down);
    QCOMPARE(focused(), page->searchButton());
    press(Qt::Key_Select);
    QTRY_COMPARE(page->items().size(), 9);
    QTRY_COMPARE(focused(), page->searchButton());
    press(Qt::Key_Down);
    QCOMPARE(focused(), page->results()->cellAt(0));
    QVERIFY(qobject_cast<MovieCard *>(focused()));
    QCOMPARE(focused()->size(), QSize(units().w(96), units().w(133)));
    press(Qt::Key_Left);
    QCOMPARE(focused(), page->results()->cellAt(0));
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->results()->cellAt(1));
    press(Qt::Key_Select);
    MovieDetailPage *detail = nullptr;
    QTRY_VERIFY(detail = qobject_cast<MovieDetailPage *>(Navigator::instance().top()));
    QCOMPARE(detail->item().name, u"Movie 0002"_s);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);
    QCOMPARE(page->items().size(), 9);
    press(Qt::Key_Up);
    QVERIFY(focused() == page->searchButton() || focused() == page->clearButton());

    // One hit, a series: Right stays on it, Select opens the series page.
    page->field()->setText(u"lost"_s);
    page->searchButton()->setFocus();
    press(Qt::Key_Select);
    QTRY_COMPARE(names(page->items()), QStringList{u"Lost"_s});
    page->results()->setCurrentIndex(0, true);
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->results()->cellAt(0));
    press(Qt::Key_Select);
    QTRY_VERIFY(qobject_cast<SeriesDetailPage *>(Navigator::instance().top()));
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);

    server.setFault(u"/Items"_s, {.status = 500, .body = "boom"});
    page->searchButton()->setFocus();
    press(Qt::Key_Select);
    QTRY_COMPARE(page->failurePanel()->reason(), u"The server answered HTTP 500"_s);
    QTRY_COMPARE(focused(), page->failurePanel()->retryButton());
    QVERIFY(!page->nullText()->isVisible());
    QVERIFY(page->items().isEmpty());
    server.clearFaults();

    page->clearButton()->setFocus();
    press(Qt::Key_Select);
    QCOMPARE(page->field()->text(), QString());
    QVERIFY(!page->searched());
    QVERIFY(!page->results()->isVisible());
    QVERIFY(!page->nullText()->isVisible());

    page->field()->setFocus();
    press(Qt::Key_Escape);
    QTRY_VERIFY(Navigator::instance().top() != page);
}

// A name too long for its search card shows cut with an ellipsis; a short one whole.
void MediaServerDetailTest::searchCardNamesEndInEllipsis()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(0);
    const QString movies = server.libraryId(u"Movies"_s);
    for (const QString &name : {u"Sample Movie 0 of a long shelf"_s, u"Sam"_s})
        server.add({.name = name, .type = u"Movie"_s, .libraryId = movies, .year = 2019});
    QVERIFY(server.start());
    QVERIFY(Navigator::instance().open<Screen::MovieSearch>(signIn(server)));
    auto *page = qobject_cast<MovieSearchPage *>(Navigator::instance().top());
    QVERIFY(page);
    QTRY_COMPARE(focused(), page->field());
    QTest::keyClicks(page->field(), u"Sam"_s);
    press(Qt::Key_Return);
    QTRY_COMPARE(page->items().size(), 2);
    QCOMPARE(names(page->items()), (QStringList{u"Sam"_s, u"Sample Movie 0 of a long shelf"_s}));
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        auto *card = qobject_cast<MovieCard *>(page->results()->ensureCell(i));
        QVERIFY(card);
        shown << card->shownName();
    }
    QCOMPARE(shown.at(0), u"Sam"_s);
    QVERIFY2(shown.at(1).endsWith(u'…') && u"Sample Movie 0 of a long shelf"_s.startsWith(shown.at(1).chopped(1)),
             qPrintable(shown.at(1)));
    QVERIFY(shown.at(1).size() > 4);
}

void MediaServerDetailTest::chineseDetailTexts()
{
    Language::setChinese(true);
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(10);
    QVERIFY(server.start());
    const NetworkFolder source = signIn(server);
    auto *page = ScreenSteps::openDetail<MovieDetailPage>(server, source, u"Movie 0002"_s);
    QVERIFY(page);
    QCOMPARE(page->factTexts().first().left(3), u"上映："_s);
    QCOMPARE(page->factTexts().last().left(3), u"剧情："_s);
    QCOMPARE(page->playButton()->label(), u"播放"_s);
    QCOMPARE(page->favoriteButton()->label(), u"收藏"_s);
    QCOMPARE(page->cast()->heading()->text(), u"演员"_s);
    QTRY_COMPARE(focused(), page->playButton());
    press(Qt::Key_Select);
    DialogBox *box = nullptr;
    QTRY_VERIFY(box = m_root->findChild<DialogBox *>());
    QCOMPARE(texts(box->buttons()), (QStringList{u"从头播放"_s, u"从 20:00 播放"_s}));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());

    QVERIFY(Navigator::instance().open<Screen::MovieSearch>(source));
    auto *search = qobject_cast<MovieSearchPage *>(Navigator::instance().top());
    QCOMPARE(search->field()->placeholderText(), u"请输入关键词"_s);
    QCOMPARE(texts({search->searchButton(), search->clearButton()}), (QStringList{u"搜索"_s, u"清空"_s}));
    search->searchButton()->click();
    QVERIFY(Toast::visibleTexts().contains(u"请输入关键词"_s));
    search->field()->setText(u"没有"_s);
    search->searchButton()->click();
    QTRY_VERIFY(search->nullText()->isVisible());
    QCOMPARE(search->nullText()->text(), u"搜索结果：无"_s);
    Language::setChinese(false);
}

// A long overview shows in five lines at most, the last one ending in an ellipsis; a short
// one as it is, its own line breaks kept.
void MediaServerDetailTest::introAtMostFiveLines()
{
    ClampedText text(5);
    text.setTextFont(Theme::textFont(14));
    QString words;
    for (int i = 0; i < 200; ++i)
        words += u"word%1 "_s.arg(i);
    text.setText(words);
    const QStringList lines = text.lines(300);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(lines.first().startsWith(u"word0 word1"_s));
    text.setText(u"One.\nTwo."_s);
    QCOMPARE(text.lines(300), (QStringList{u"One."_s, u"Two."_s}));
    QCOMPARE(text.text(), u"One.\nTwo."_s);
}

// A detail reply without media sources still gives a stream to play (the item's own, which
// both servers serve) and no subtitles, where the page would otherwise stop at a toast.
void MediaServerDetailTest::detailsWithoutMediaSource()
{
    NetworkFolder source;
    source.networkAddress = u"http://127.0.0.1:8096"_s;
    source.protocol = u"Jellyfin"_s;
    source.userID = u"u1"_s;
    const MediaServerApi api(source);
    Item item;
    item.id = u"abc"_s;
    item.subtitles = {{u"old"_s, u"http://old"_s}};
    api.completeDetails(QJsonDocument::fromJson(R"({"Id":"abc","Overview":"x","UserData":{"PlaybackPositionTicks":5}})")
                            .object(),
                        item);
    QCOMPARE(item.url, u"http://127.0.0.1:8096/Videos/abc/stream?static=true"_s);
    QCOMPARE(item.mediaSourceId, QString());
    QVERIFY(item.subtitles.isEmpty());
    QCOMPARE(item.intro, u"x"_s);
    QCOMPARE(item.playbackPositionTicks, 5);
}

TARVIX_TEST_MAIN(MediaServerDetailTest)
#include "test_media_server_detail.moc"
