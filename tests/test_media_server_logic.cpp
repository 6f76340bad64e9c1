/*
 * Tests the window-free media-server client against expected values and a loopback server. It
 * covers the sign-in form check, MediaItemReader turning JSON replies into Item records,
 * GridPaging's page tickets, MediaServerApi's requests in the Emby and Jellyfin forms,
 * PlaybackReports bodies, feature gating and its per-server cache, and the command-line tool. Most
 * tests start a LoopbackMediaServer in one dialect, sign in through signedIn, send requests, then
 * read back what the server recorded: path, raw and parsed query, headers, body and status.
 * Asynchronous calls report into an Answer, whose handler sets done, outcome and value, and the
 * test spins the event loop with QTRY until done is true. Several _data functions call browse_data
 * so a test runs once per dialect.
 */
#include "core/MediaItemReader.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerDialect.h"
#include "core/MediaServerForm.h"
#include "core/GridPaging.h"
#include "core/PlaybackReports.h"
#include "core/ServerFeatures.h"
#include "core/ServerFeaturesCache.h"
#include "support/LoopbackMediaServer.h"
#include "tool/HttpClient.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

// These declarations let QTest::addColumn and QFETCH carry the client's enum types in data rows; a
// row column of an undeclared type does not compile.
Q_DECLARE_METATYPE(MediaServerForm::Problem)
Q_DECLARE_METATYPE(LoopbackMediaServer::Dialect)
Q_DECLARE_METATYPE(MediaServerApi::Failure)
Q_DECLARE_METATYPE(PlaybackReports::Kind)

namespace {

// Parses a fixture written in the test itself; a malformed fixture stops the whole run with qFatal
// instead of yielding an empty object that later comparisons would quietly match.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    // Only the top-level object is returned; a valid document whose top is an array gives an empty
    // object here.
    return doc.object();
}

// An item's shown fields in one line, absent as "-".
QString line(const Item &i)
{
    // An absent optional prints "-", so an absent member and an empty text stay apart in the
    // expected lines.
    auto t = [](const std::optional<QString> &s) { return s ? *s : u"-"_s; };
    // Field order is id|type|name|image|backImage|year. Grid replies leave backImage and year as
    // empty text rather than absent, so "3|Movie|-|-||" reads as id 3, type Movie, no name, no
    // image, then two empty fields.
    return QStringList{t(i.id), t(i.type), t(i.name), t(i.image), t(i.backImage), t(i.year)}.join(u'|');
}

using Dialect = LoopbackMediaServer::Dialect;
using Failure = MediaServerApi::Failure;

// The fixed client identity passed to every sign-in. Its device id and "1.0.0" reappear in the
// expected authorization texts as DeviceId and Version, and the version again in the
// "Tarvix/1.0.0" user agent.
const MediaServerDialects::ClientInfo client{u"0f8fad5b-d9cb-11e6-9b0d-0242ac120002"_s, u"1.0.0"_s};

// Gives the protocol text that MediaServerForm::check takes and that signIn expects back in
// record.protocol.
QString protocolOf(Dialect d)
{
    return d == Dialect::Emby ? u"Emby"_s : u"Jellyfin"_s;
}

NetworkFolder form(const LoopbackMediaServer &server, const QString &password = LoopbackMediaServer::password)
{
    return MediaServerForm::check(protocolOf(server.dialect()), {}, u"http://"_s, server.address(),
                                  LoopbackMediaServer::userName, password)
        .record;
}

// Collects one asynchronous reply. A test starts a call with handler() and then waits on done with
// QTRY before reading outcome or value.
template<typename T>
struct Answer {
    // Becomes true only when the handler has run. Every wait in this file polls this flag.
    bool done = false;
    MediaServerApi::Outcome outcome;
    // Value-initialised, so a bool answer starts false and a record starts with no token until the
    // handler assigns what the call passed.
    T value{};
    // A handler that fills this answer.
    MediaServerApi::Handler<T> handler()
    {
        // The handler captures this, so the Answer must still exist when the reply arrives; each
        // test keeps its Answer local and waits on done before leaving the scope.
        return [this](const MediaServerApi::Outcome &o, const T &v) {
            done = true;
            outcome = o;
            value = v;
        };
    }
};

} // namespace

// The window-free half of the media-server client: the sign-in form's checks, the requests of
// both dialects, and the replies made into records.
class MediaServerLogicTest final : public QObject {
    Q_OBJECT

private slots:
    // Each slot named with _data fills the rows QtTest runs its partner slot with, once per row,
    // under the row's name.
    void signInForm_data();
    void signInForm();
    void gridPage_data();
    void gridPage();
    void resumeList();
    void details_data();
    void details();
    void homeTabs_data();
    void homeTabs();
    void startPosition_data();
    void startPosition();
    void paging();
    void signIn_data();
    void signIn();
    void serverRefusesWhatRealServersRefuse_data();
    void serverRefusesWhatRealServersRefuse();
    void browse_data();
    void browse();
    void requestsSayOnlyWhatTheServerDeclares_data();
    void requestsSayOnlyWhatTheServerDeclares();
    void searchTermReachesTheServerWhole_data();
    void searchTermReachesTheServerWhole();
    void badReplies_data();
    void badReplies();
    void unsafeIdsAreRefused_data();
    void unsafeIdsAreRefused();
    void tool_data();
    void tool();
    void toolFieldsCannotForgeLines();
    void deviceProfileBytes();
    void reportBodies_data();
    void reportBodies();
    void playbackInfoReply_data();
    void playbackInfoReply();
    void playbackRequests_data();
    void playbackRequests();
    void serverFeatures_data();
    void serverFeatures();
    void serverFeaturesAskedOncePerServer_data();
    void serverFeaturesAskedOncePerServer();
    void marksAndNextUp_data();
    void marksAndNextUp();
    void quickConnect();

private:
    // Signs in to the server and returns the source record.
    NetworkFolder signedIn(LoopbackMediaServer &server);
};

// Each row is the five inputs of the form and either the expected problem or the address and name
// the check should produce.
void MediaServerLogicTest::signInForm_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<MediaServerForm::Problem>("problem");
    QTest::addColumn<QString>("wantAddress");
    QTest::addColumn<QString>("wantName");
    using P = MediaServerForm::Problem;
    // The text of the scheme button. A typed address that already carries a scheme keeps it, and
    // the chosen one is prepended only otherwise.
    const QString http = u"http://"_s;
    QTest::addRow("one slash removed") << http << u"Home"_s << u"10.0.0.5:8096/"_s << u"al"_s << u"pw"_s
                                       << P::None << u"http://10.0.0.5:8096"_s << u"Home"_s;
    QTest::addRow("https typed, http chosen") << http << u""_s << u" https://10.0.0.5:8920 "_s << u"al"_s << u"pw"_s
                                              << P::None << u"https://10.0.0.5:8920"_s << u"https://10.0.0.5:8920"_s;
    QTest::addRow("only one of two slashes") << http << u"n"_s << u"10.0.0.5:8096//"_s << u"al"_s << u"pw"_s
                                             << P::None << u"http://10.0.0.5:8096/"_s << u"n"_s;
    QTest::addRow("https chosen") << u"https://"_s << u"n"_s << u"media.example.org"_s << u"al"_s << u"pw"_s
                                  << P::None << u"https://media.example.org"_s << u"n"_s;
    // The typed scheme is recognised without regard to case and kept as typed, host case included.
    QTest::addRow("upper-case scheme kept") << http << u"n"_s << u"HTTP://Host:8096"_s << u"al"_s << u"pw"_s
                                            << P::None << u"HTTP://Host:8096"_s << u"n"_s;
    // A host whose name holds "http" still gets its scheme: sent as typed it could not be reached.
    QTest::addRow("host holding http") << http << u""_s << u"myhttpbox:8096"_s << u"al"_s << u"pw"_s
                                       << P::None << u"http://myhttpbox:8096"_s << u"http://myhttpbox:8096"_s;
    QTest::addRow("base path kept") << http << u"n"_s << u"host/jellyfin/"_s << u"al"_s << u"pw"_s
                                    << P::None << u"http://host/jellyfin"_s << u"n"_s;
    // The address is blank after trimming, and this row also leaves user and password empty; it
    // expects UrlEmpty, so the address is checked before the other fields.
    QTest::addRow("empty address") << http << u"n"_s << u"   "_s << u""_s << u""_s << P::UrlEmpty << u""_s << u""_s;
    // A user name of spaces counts as empty once trimmed.
    QTest::addRow("empty user") << http << u"n"_s << u"h"_s << u"  "_s << u"pw"_s << P::UserNameEmpty << u""_s << u""_s;
    // A password of spaces is PasswordEmpty; the expected address and name are empty because
    // nothing past the problem is compared.
    QTest::addRow("password of spaces") << http << u"n"_s << u"h"_s << u"al"_s << u"   "_s << P::PasswordEmpty
                                        << u""_s << u""_s;
}

// Runs the check for the Jellyfin protocol with each row's inputs.
void MediaServerLogicTest::signInForm()
{
    QFETCH(QString, scheme);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(MediaServerForm::Problem, problem);
    const auto result = MediaServerForm::check(u"Jellyfin"_s, name, scheme, address, user, password);
    QCOMPARE(result.problem, problem);
    // On any problem the record is not inspected, so the empty wantAddress and wantName of those
    // rows are never read.
    if (problem != MediaServerForm::Problem::None)
        return;
    // An absent address or name prints "-", which can never match an expected value, so the check
    // must set both on success.
    QTEST(result.record.networkAddress.value_or(u"-"_s), "wantAddress");
    QTEST(result.record.name.value_or(u"-"_s), "wantName");
    // User name and password are stored trimmed, matching the trimming the problem rows rely on.
    QCOMPARE(result.record.userName, user.trimmed());
    QCOMPARE(result.record.password, password.trimmed());
    QCOMPARE(result.record.path, QString());
    QCOMPARE(result.record.protocol, u"Jellyfin"_s);
    // The form check fills only what was typed; auth, token, user id and type stay absent until a
    // real sign-in.
    QVERIFY(!result.record.auth && !result.record.token && !result.record.userID && !result.record.type);
}

// lines are the items as line() prints them, entries is the count of array elements read, kept or
// skipped, and total is TotalRecordCount, or -1 when it is absent or not a number.
void MediaServerLogicTest::gridPage_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("total");
    // With no Items member the page is empty, with no entries and no total.
    QTest::addRow("no Items") << u"{}"_s << QStringList() << 0 << -1;
    // The year comes from a numeric ProductionYear, and null or absent leaves it empty. The image
    // is the Primary image tag and is absent when ImageTags has none.
    QTest::addRow("movie, series, year absent or null")
        << uR"({"Items":[{"Id":"1","Name":"Alien","Type":"Movie","ProductionYear":1979,"ImageTags":{"Primary":"t1"}},
                         {"Id":"2","Name":"Dark","Type":"Series","ProductionYear":null,"ImageTags":{}},
                         {"Id":"3","Type":"Movie"}],"TotalRecordCount":3})"_s
        << QStringList{u"1|Movie|Alien|t1||1979"_s, u"2|Series|Dark|-||"_s, u"3|Movie|-|-||"_s} << 3 << 3;
    // Five elements are read and one is kept. The episode stands for its series: id "s", name
    // "Lost", image "st" from SeriesPrimaryImageTag. BoxSet, MusicAlbum, a string and a number are
    // skipped but still counted in entries, and the text "many" gives a total of -1.
    QTest::addRow("episode stands for its series, others skipped")
        << uR"({"Items":[{"Id":"e","Name":"Pilot","Type":"Episode","SeriesId":"s","SeriesName":"Lost",
                          "SeriesPrimaryImageTag":"st","ImageTags":{"Primary":"et"},"ProductionYear":2004},
                         {"Id":"b","Name":"Box","Type":"BoxSet"},{"Id":"m","Type":"MusicAlbum"},"junk",7],
                "TotalRecordCount":"many"})"_s
        << QStringList{u"s|Episode|Lost|st||2004"_s} << 5 << -1;
    // Members of the wrong JSON type read as absent: a numeric Id, a list Name, a text
    // ProductionYear and a list ImageTags. Type is still read, giving "-|Movie|-|-||".
    QTest::addRow("wrong member types read as absent")
        << uR"({"Items":[{"Id":5,"Name":["x"],"Type":"Movie","ProductionYear":"1999","ImageTags":[]}]})"_s
        << QStringList{u"-|Movie|-|-||"_s} << 1 << -1;
    // An Items object instead of a list yields nothing and counts no entries.
    QTest::addRow("Items not a list") << uR"({"Items":{"Id":"1"}})"_s << QStringList() << 0 << -1;
}

void MediaServerLogicTest::gridPage()
{
    QFETCH(QString, reply);
    // The row text goes back to UTF-8 bytes because json() takes a C string.
    const MediaItemReader::Page page = MediaItemReader::gridPage(json(reply.toUtf8().constData()));
    QStringList lines;
    for (const Item &i : page.items)
        lines << line(i);
    QTEST(lines, "lines");
    // entries rather than items.size() is what a grid feeds GridPaging::received, as browse does,
    // so skipped elements still move the start index forward.
    QTEST(page.entries, "entries");
    QTEST(page.total, "total");
}

// The resume row keeps every entry; an episode is named after its series, its own name in
// place of the year, and absent series members give "".
void MediaServerLogicTest::resumeList()
{
    // Three entries, one of each shape: an episode with a large position, a movie whose played
    // percentage is above 100, and a bare Video with no user data.
    const auto page = MediaItemReader::resumeList(json(R"({"Items":[
        {"Id":"e3","Name":"Pilot","Type":"Episode","SeriesId":"s","SeriesName":"Lost","SeasonName":"Season 1",
         "SeasonId":null,"IndexNumber":3,"ImageTags":{"Primary":"p"},"BackdropImageTags":["b1","b2"],
         "UserData":{"PlaybackPositionTicks":5000000001,"PlayedPercentage":33.5,"IsFavorite":false}},
        {"Id":"m","Name":"Heat","Type":"Movie","ProductionYear":1995,"BackdropImageTags":[],
         "UserData":{"PlaybackPositionTicks":10,"PlayedPercentage":250}},
        {"Id":"x","Type":"Video"}]})"));
    // Unlike gridPage, the resume reader keeps every entry, the Video type included.
    QCOMPARE(page.items.size(), 3);
    const Item &e = page.items[0];
    // The name is the series' "Lost", the image is the episode's own Primary tag "p", the back
    // image is the first backdrop tag "b1", and the year slot holds the episode's name "Pilot".
    QCOMPARE(line(e), u"e3|Episode|Lost|p|b1|Pilot"_s);
    QCOMPARE(e.seriesName, u"Lost"_s);
    QCOMPARE(e.seasonName, u"Season 1"_s);
    // A null SeasonId reads as empty text rather than absent.
    QCOMPARE(e.seasonId, QString());
    QCOMPARE(e.indexNumber, 3);
    // 5000000001 is above 2^32, so positions are kept in 64 bits.
    QCOMPARE(e.playbackPositionTicks, 5000000001);
    // PlayedPercentage 33.5 becomes the fraction 0.335.
    QCOMPARE(e.playedFraction, 0.335);
    const Item &m = page.items[1];
    QCOMPARE(line(m), u"m|Movie|Heat|-||1995"_s);
    // A movie has no series members, and each reads as empty text.
    QCOMPARE(m.seriesId, QString());
    QCOMPARE(m.indexNumber, 0);
    // A percentage of 250 is clamped to a fraction of 1.0.
    QCOMPARE(m.playedFraction, 1.0);
    QCOMPARE(line(page.items[2]), u"x|Video|-|-||"_s);
    // With no UserData the position is 0.
    QCOMPARE(page.items[2].playbackPositionTicks, 0);
}

// Each row gives the People members, how many persons are kept, and the director and main actors
// texts expected from them.
void MediaServerLogicTest::details_data()
{
    QTest::addColumn<QString>("people");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("director");
    QTest::addColumn<QString>("actors");
    // Builds one person object with id "id-<name>"; a picture adds a PrimaryImageTag of "t".
    auto person = [](const QString &name, const QString &type, bool picture = true) {
        return uR"({"Id":"id-%1","Name":"%1","Type":"%2"%3})"_s.arg(name, type,
                                                                   picture ? u",\"PrimaryImageTag\":\"t\""_s : QString());
    };
    // Eight non-directors come first (A0 a writer, A1 to A7 producers), then directors D1 and D2.
    QStringList ten;
    for (int i = 0; i < 8; ++i)
        ten << person(u"A%1"_s.arg(i), i == 0 ? u"Writer"_s : u"Producer"_s);
    ten << person(u"D1"_s, u"Director"_s) << person(u"D2"_s, u"Director"_s);
    // Ten persons in, eight kept, yet D1 is still named director although it is the ninth: the
    // director is taken from the whole list, only the first director counts, and with no actor the
    // actors text is empty.
    QTest::addRow("ten persons, director among the last two") << ten.join(u',') << 8 << u"D1"_s << u""_s;
    // All three actors are kept as persons, but the main-actors text holds only the first two,
    // "X,Y".
    QTest::addRow("three actors, the first two kept")
        << QStringList{person(u"X"_s, u"Actor"_s), person(u"Y"_s, u"Actor"_s), person(u"Z"_s, u"Actor"_s)}.join(u',')
        << 3 << u""_s << u"X,Y"_s;
    // A person without a picture is still named: the page shows the placeholder avatar.
    QTest::addRow("without pictures")
        << QStringList{person(u"Dir"_s, u"Director"_s, false), person(u"Act"_s, u"Actor"_s, false)}.join(u',') << 2
        << u"Dir"_s << u"Act"_s;
    // A person with no Type, one whose Name is null, and a bare number are skipped; only "Ok"
    // remains.
    QTest::addRow("without name or type skipped")
        << QStringList{uR"({"Name":"N"})"_s, uR"({"Type":"Actor","Name":null})"_s, person(u"Ok"_s, u"Actor"_s), u"3"_s}
               .join(u',')
        << 1 << u""_s << u"Ok"_s;
}

void MediaServerLogicTest::details()
{
    QFETCH(QString, people);
    // The shared reply. The number 3 among Genres is skipped, locations join with commas, and the
    // first media source ms1 is used. Of its streams only the external subtitle with index 3
    // counts; the internal subtitle and the audio stream are ignored.
    const QString reply = uR"({"Overview":"Space.","ProductionLocations":["US","GB"],"Genres":["Sci-Fi",3,"Horror"],
        "People":[%1],"UserData":{"PlaybackPositionTicks":42,"IsFavorite":true},
        "MediaSources":[{"Id":"ms1","MediaStreams":[{"Type":"Subtitle","IsExternal":true,"Index":3,
            "DisplayTitle":"Chinese","Codec":"subrip"},{"Type":"Subtitle","IsExternal":false,"Index":2},
            {"Type":"Audio","Index":1}]},{"Id":"ms2"}]})"_s.arg(people);
    const QJsonObject object = json(reply.toUtf8().constData());
    Item item;
    item.id = u"m"_s;
    // readDetails fills the given item in place and leaves its id as set.
    MediaItemReader::readDetails(object, item);
    QTEST(int(item.people.size()), "kept");
    QTEST(item.director.value_or(QString()), "director");
    QTEST(item.actors.value_or(QString()), "actors");
    QCOMPARE(item.intro, u"Space."_s);
    QCOMPARE(item.area, u"US,GB"_s);
    // "Sci-Fi",3,"Horror" gives "Sci-Fi,Horror": non-text genres drop out instead of failing the
    // reply.
    QCOMPARE(item.genres, u"Sci-Fi,Horror"_s);
    QCOMPARE(item.mediaSourceId, u"ms1"_s);
    // The resume position comes from the details' UserData, 42 ticks here.
    QCOMPARE(item.playbackPositionTicks, 42);
    QVERIFY(MediaItemReader::isFavorite(object));
    // firstMediaSource reads the same object separately; ms2, which has no streams, is never
    // reached.
    const auto source = MediaItemReader::firstMediaSource(object);
    QVERIFY(source);
    QCOMPARE(source->externalSubtitles.size(), 1);
    QCOMPARE(source->externalSubtitles[0].index, 3);
    QCOMPARE(source->externalSubtitles[0].codec, u"subrip"_s);
    // Only in the "without pictures" row is the first person "Dir"; it must carry an empty image
    // tag so the page falls back to the placeholder avatar.
    if (!item.people.isEmpty() && item.people[0].name == u"Dir"_s)
        QCOMPARE(item.people[0].primaryImageTag, QString());

    // An empty reply gives empty texts for area, genres and media source, while intro stays
    // absent, so a page can tell "no overview" apart.
    Item bare;
    MediaItemReader::readDetails(json("{}"), bare);
    QCOMPARE(bare.area, QString());
    QCOMPARE(bare.genres, QString());
    QCOMPARE(bare.mediaSourceId, QString());
    QVERIFY(!bare.intro);
}

// Each tab prints as id|type|name; first is the index of the tab a home opens on.
void MediaServerLogicTest::homeTabs_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("first");
    // The pseudo-tabs Favorites and Resume come first, then libraries in server order. Music is
    // left out, and so is "Mixed", which has no CollectionType. First is 2, the first real
    // library.
    QTest::addRow("libraries in server order, music left out")
        << uR"({"Items":[{"Id":"tv","Name":"Shows","CollectionType":"tvshows"},
                         {"Id":"mu","Name":"Music","CollectionType":"music"},
                         {"Id":"mv","Name":"Films","CollectionType":"movies"},
                         {"Id":"mx","Name":"Mixed"}]})"_s
        << QStringList{u"favorite|favorite|Favorites"_s, u"resume|resume|Resume"_s, u"tv|tvshows|Shows"_s,
                       u"mv|movies|Films"_s}
        << 2;
    // With only music, the two pseudo-tabs remain and the home opens on the first.
    QTest::addRow("only music: the pseudo-tabs") << uR"({"Items":[{"Id":"mu","CollectionType":"music"}]})"_s
                                                 << QStringList{u"favorite|favorite|Favorites"_s, u"resume|resume|Resume"_s}
                                                 << 0;
    // An empty library list gives no tabs at all, not even the pseudo-tabs.
    QTest::addRow("no libraries: no tabs") << uR"({"Items":[]})"_s << QStringList() << 0;
}

void MediaServerLogicTest::homeTabs()
{
    QFETCH(QString, reply);
    const QList<Item> tabs = MediaItemReader::homeTabs(json(reply.toUtf8().constData()));
    QStringList lines;
    for (const Item &t : tabs)
        lines << QStringList{t.id.value_or(u"-"_s), t.type.value_or(u"-"_s), t.name.value_or(u"-"_s)}.join(u'|');
    QTEST(lines, "tabs");
    // firstTab sees only the tab count: 4 gives 2, 2 gives 0, and 0 gives 0.
    QTEST(MediaItemReader::firstTab(tabs.size()), "first");
}

void MediaServerLogicTest::startPosition_data()
{
    // Ticks are units of 100 ns, so 10,000 ticks make 1 ms; -1 in ms stands for "no start
    // position".
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<qint64>("ms");
    // Zero and negative positions mean start from the beginning, with no position at all.
    QTest::addRow("none at 0") << qint64(0) << qint64(-1);
    QTest::addRow("none below 0") << qint64(-5) << qint64(-1);
    // Ticks round up to the next whole millisecond, so a single tick still resumes at 1 ms instead
    // of 0, which would mean no position.
    QTest::addRow("one tick is 1 ms") << qint64(1) << qint64(1);
    QTest::addRow("exact") << qint64(50000000) << qint64(5000);
    // 50,000,001 ticks are 5000.0001 ms, rounded up to 5001.
    QTest::addRow("rounded up") << qint64(50000001) << qint64(5001);
    // The largest qint64 divided by 10,000 is 922337203685477.58, which rounds up to
    // 922337203685478. The row pins the rounding where adding 9999 before dividing would exceed
    // qint64.
    QTest::addRow("largest") << std::numeric_limits<qint64>::max() << qint64(922337203685478);
}

void MediaServerLogicTest::startPosition()
{
    QFETCH(qint64, ticks);
    // value_or(-1) turns "no position" into the row's -1.
    QTEST(MediaItemReader::startPositionMs(ticks).value_or(-1), "ms");
}

// 96 titles: pages 1 and 2 are full, page 3 is empty and ends the paging; keys that repeat
// while a page is under way ask for nothing; a failed page is asked for again; a reply from
// before a sort change is ignored.
void MediaServerLogicTest::paging()
{
    // A default GridPaging pages on; the counts fed in below are full pages of 48.
    GridPaging paging;
    auto first = paging.start();
    // start hands out the ticket for page 1.
    QVERIFY(first && first->page == 1);
    // While a ticket is out, neither start nor more gives another, so held keys cannot ask for the
    // same page twice.
    QVERIFY(!paging.start() && !paging.more());
    // received returns true when it accepts the ticket's reply.
    QVERIFY(paging.received(*first, 48));
    auto second = paging.more();
    QVERIFY(second && second->page == 2);
    QVERIFY(!paging.more());
    // A failed page is given back: the next more offers page 2 again instead of skipping it.
    QVERIFY(paging.failed(*second));
    second = paging.more();
    QVERIFY(second && second->page == 2);
    QVERIFY(paging.received(*second, 48));
    auto third = paging.more();
    QVERIFY(third && third->page == 3);
    // An empty page ends the paging, so the third request for 96 titles is the last one.
    QVERIFY(paging.received(*third, 0));
    QVERIFY(!paging.more());

    // This ticket is issued and then outlived by reset, as when a sort changes while a page is
    // loading.
    auto late = paging.start();
    paging.reset();
    // The reply of a ticket from before reset is refused, so stale titles never join the new
    // order.
    QVERIFY(!paging.received(*late, 48));
    // After reset paging starts over at page 1.
    auto fresh = paging.start();
    QVERIFY(fresh && fresh->page == 1);
    QVERIFY(paging.received(*fresh, 48));
    QCOMPARE(paging.more()->page, 2);

    // Constructed with false, the grid gets one page only: even a full 48 entries do not lead to a
    // page 2. browse shows favourites asked for without StartIndex.
    GridPaging favourites(false);
    auto all = favourites.start();
    QVERIFY(favourites.received(*all, 48));
    QVERIFY(!favourites.more());
}

// Signs in with the loopback account and returns the record, waiting up to 15 s.
NetworkFolder MediaServerLogicTest::signedIn(LoopbackMediaServer &server)
{
    Answer<NetworkFolder> answer;
    QObject context;
    // The handler is tied to context, a local QObject that lives until the wait below is over.
    MediaServerApi::signIn(form(server), client, &context, answer.handler());
    // QTRY macros return from the enclosing function on failure, which a function returning
    // NetworkFolder cannot do, so the wait runs inside a lambda returning void.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.done, 15000); }();
    // A failed sign-in is only logged; the record returned is then the default one, and the
    // caller's own checks fail after the logged reason.
    if (!answer.outcome.ok())
        qWarning("sign-in failed: %s", qPrintable(answer.outcome.reason));
    return answer.value;
}

void MediaServerLogicTest::signIn_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("signInText");
    QTest::addColumn<QString>("storedText");
    // The client fields in their order, Client, Device, DeviceId and Version, with the values from
    // client.
    const QString fields = uR"(Client="Tarvix", Device="Win", DeviceId="0f8fad5b-d9cb-11e6-9b0d-0242ac120002", Version="1.0.0")"_s;
    // Emby signs in under /emby with X-Emby-Authorization and the "Emby" scheme. Its stored form
    // puts UserId first, with {user} replaced by the test.
    QTest::addRow("Emby") << Dialect::Emby << u"/emby/Users/AuthenticateByName"_s << QByteArray("X-Emby-Authorization")
                          << u"Emby "_s + fields << uR"(Emby UserId="{user}", )"_s + fields;
    // Jellyfin uses Authorization with the "MediaBrowser" scheme, and its stored form appends the
    // Token, with {token} replaced by the test.
    QTest::addRow("Jellyfin") << Dialect::Jellyfin << u"/Users/AuthenticateByName"_s << QByteArray("Authorization")
                              << u"MediaBrowser "_s + fields << u"MediaBrowser "_s + fields + uR"(, Token="{token}")"_s;
}

// The sign-in request of each dialect, the record it makes, and a wrong password refused.
void MediaServerLogicTest::signIn()
{
    QFETCH(Dialect, dialect);
    QFETCH(QByteArray, header);
    LoopbackMediaServer server(dialect);
    QVERIFY(server.start());
    const NetworkFolder record = signedIn(server);
    // One sign-in issues exactly one token.
    QCOMPARE(server.tokens().size(), 1);
    const QString token = server.tokens().first();
    QCOMPARE(record.userID, server.userId());
    QCOMPARE(record.token, token);
    QFETCH(QString, storedText);
    // Expands the placeholders in the expected stored header with the real user id and token
    // before comparing.
    QCOMPARE(record.auth, storedText.replace(u"{user}"_s, server.userId()).replace(u"{token}"_s, token));
    QCOMPARE(record.networkAddress, server.address());
    // The form had no name, so the name falls back to the address.
    QCOMPARE(record.name, server.address());
    QCOMPARE(record.password, QString());   // the token alone is kept
    QCOMPARE(record.protocol, protocolOf(dialect));

    // Exactly one request: the sign-in is not preceded by any probe.
    const auto sent = server.requests();
    QCOMPARE(sent.size(), 1);
    QTEST(sent[0].path, "path");
    QCOMPARE(sent[0].method, QByteArray("POST"));
    QTEST(QString::fromUtf8(sent[0].header(header)), "signInText");
    QCOMPARE(sent[0].header("User-Agent"), QByteArray("Tarvix/1.0.0"));
    // Every sign-in sends this fixed Accept-Language value.
    QCOMPARE(sent[0].header("Accept-Language"), QByteArray("zh-CN,zh-Hans;q=0.9"));
    QVERIFY(sent[0].header("Content-Type").startsWith("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    // The body holds exactly Username and Pw; the user name compared here is the loopback
    // account's.
    QCOMPARE(body, (QJsonObject{{u"Username"_s, u"alice"_s}, {u"Pw"_s, LoopbackMediaServer::password}}));
    // A Jellyfin sign-in carries no Emby header at all.
    if (dialect == Dialect::Jellyfin)
        QVERIFY(!sent[0].hasHeader("X-Emby-Authorization") && !sent[0].hasHeader("X-Emby-Token"));

    // The same form with a wrong password.
    Answer<NetworkFolder> wrong;
    QObject context;
    MediaServerApi::signIn(form(server, u"nope"_s), client, &context, wrong.handler());
    QTRY_VERIFY_WITH_TIMEOUT(wrong.done, 15000);
    // A wrong password is Refused with the server's 401, not a generic status failure.
    QCOMPARE(wrong.outcome.failure, Failure::Refused);
    QCOMPARE(wrong.outcome.status, 401);
    // The reason shown to the user never echoes the typed password.
    QVERIFY(!wrong.outcome.reason.contains(u"nope"_s));
    // No token comes back from a refused sign-in.
    QVERIFY(!wrong.value.token);
}

void MediaServerLogicTest::serverRefusesWhatRealServersRefuse_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("status");
    // Client fields without DeviceId, to show a sign-in header must carry one.
    const QByteArray three = R"(Client="Tarvix", Device="Win", Version="1.0.0")";
    // Jellyfin refuses a sign-in header lacking DeviceId with 400.
    QTest::addRow("Jellyfin: sign-in without DeviceId") << Dialect::Jellyfin << QByteArray("POST") << u"/Users/AuthenticateByName"_s
                                                        << QByteArray("Authorization") << "MediaBrowser " + three << 400;
    // Jellyfin refuses the Emby header and scheme on sign-in with 400, even with a DeviceId.
    QTest::addRow("Jellyfin: sign-in in the Emby form") << Dialect::Jellyfin << QByteArray("POST")
                                                        << u"/Users/AuthenticateByName"_s << QByteArray("X-Emby-Authorization")
                                                        << QByteArray(R"(Emby Client="Tarvix", Device="Win", DeviceId="d", Version="1")")
                                                        << 400;
    QTest::addRow("Emby: sign-in without DeviceId") << Dialect::Emby << QByteArray("POST") << u"/emby/Users/AuthenticateByName"_s
                                                    << QByteArray("X-Emby-Authorization") << "Emby " + three << 400;
    // Jellyfin has no /emby prefix, so the path is unknown: 404.
    QTest::addRow("Jellyfin: /emby path") << Dialect::Jellyfin << QByteArray("GET") << u"/emby/UserViews"_s
                                          << QByteArray("Authorization") << QByteArray("MediaBrowser Token=\"{token}\"") << 404;
    // Jellyfin does not take the X-Emby-Token header: 401.
    QTest::addRow("Jellyfin: legacy token header") << Dialect::Jellyfin << QByteArray("GET") << u"/UserViews"_s
                                                   << QByteArray("X-Emby-Token") << QByteArray("{token}") << 401;
    // Jellyfin refuses the Emby scheme inside Authorization: 401.
    QTest::addRow("Jellyfin: the Emby scheme") << Dialect::Jellyfin << QByteArray("GET") << u"/UserViews"_s
                                               << QByteArray("Authorization") << QByteArray("Emby Token=\"{token}\"") << 401;
    // A lower-case scheme and a header with only the Token pass, so the scheme is read without
    // regard to case and the Token alone authorises.
    QTest::addRow("Jellyfin: token-only header") << Dialect::Jellyfin << QByteArray("GET") << u"/UserViews"_s
                                                 << QByteArray("Authorization") << QByteArray("mediabrowser Token=\"{token}\"") << 200;
    // Emby accepts the token alone in X-Emby-Token.
    QTest::addRow("Emby: token header") << Dialect::Emby << QByteArray("GET") << u"/emby/Users/{user}/Views"_s
                                        << QByteArray("X-Emby-Token") << QByteArray("{token}") << 200;
    // An unrelated header carries no token: 401.
    QTest::addRow("Emby: no token") << Dialect::Emby << QByteArray("GET") << u"/emby/Users/{user}/Views"_s
                                    << QByteArray("X-Other") << QByteArray("{token}") << 401;
    // A valid token used for another user's path is forbidden: 403.
    QTest::addRow("Emby: another user") << Dialect::Emby << QByteArray("GET") << u"/emby/Users/0123/Views"_s
                                        << QByteArray("X-Emby-Token") << QByteArray("{token}") << 403;
}

// The test peer refuses as the real servers do, so a request in the wrong form cannot pass.
void MediaServerLogicTest::serverRefusesWhatRealServersRefuse()
{
    QFETCH(Dialect, dialect);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    LoopbackMediaServer server(dialect);
    server.populate(4);
    QVERIFY(server.start());
    // Signs in only to obtain a user id and a live token for the placeholders.
    signedIn(server);
    HttpRequest request(method, QUrl(server.address() + path.replace(u"{user}"_s, server.userId())));
    // Every row sends the sign-in body, so the sign-in rows fail on their header alone and not on
    // a missing body.
    request.withHeader(header, value.replace("{token}", server.tokens().value(0).toUtf8()))
        .withJson(QJsonDocument(QJsonObject{{u"Username"_s, u"alice"_s}, {u"Pw"_s, LoopbackMediaServer::password}}));
    QObject context;
    // -1 marks no reply yet; the wait below ends once the callback stores any status.
    int status = -1;
    HttpClient::send(request, &context, [&](const HttpResult &r) { status = r.status; });
    QTRY_VERIFY_WITH_TIMEOUT(status >= 0, 15000);
    QTEST(status, "status");
}

// One row per dialect; other tests reuse these rows.
void MediaServerLogicTest::browse_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addRow("Emby") << Dialect::Emby;
    QTest::addRow("Jellyfin") << Dialect::Jellyfin;
}

// A whole home against the server: the tabs, three pages of a library of 96, the favourites
// and the resume row, each request in the dialect's form with the source's headers.
void MediaServerLogicTest::browse()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(96);
    QVERIFY(server.start());
    // Every request below carries the headers of this signed-in record.
    const MediaServerApi api(signedIn(server));
    QVERIFY(api.source().token);
    const bool emby = dialect == Dialect::Emby;
    const QString user = server.userId();
    QObject context;

    Answer<QList<Item>> tabs;
    api.tabs(&context, tabs.handler());
    QTRY_VERIFY_WITH_TIMEOUT(tabs.done, 15000);
    QVERIFY(tabs.outcome.ok());
    QStringList names;
    for (const Item &t : tabs.value)
        names << t.name.value_or(u"-"_s) + u'/' + t.type.value_or(u"-"_s);
    // The tab order the loopback library layout gives: the two pseudo-tabs, then Movies and Shows.
    QCOMPARE(names, (QStringList{u"Favorites/favorite"_s, u"Resume/resume"_s, u"Movies/movies"_s, u"Shows/tvshows"_s}));

    const Item movies = tabs.value[2];
    GridPaging paging;
    QStringList seen;
    // Drives paging as a grid does: start, then more until it gives nothing. With 96 titles, pages
    // 1 and 2 give 48 entries each and page 3 gives none, which ends the loop after 3 requests.
    for (auto ticket = paging.start(); ticket; ticket = paging.more()) {
        Answer<MediaItemReader::Page> page;
        api.tabPage(movies, ticket->page, MediaServerApi::SortOrder::ByName, &context, page.handler());
        QTRY_VERIFY_WITH_TIMEOUT(page.done, 15000);
        QVERIFY2(page.outcome.ok(), qPrintable(page.outcome.reason));
        QCOMPARE(page.value.total, 96);
        for (const Item &i : page.value.items)
            seen << *i.name;
        // The ticket is settled with the raw entry count, so the next more asks for the following
        // page.
        paging.received(*ticket, page.value.entries);
    }
    QCOMPARE(seen.size(), 96);
    QCOMPARE(seen.first(), u"Movie 0001"_s);
    QCOMPARE(seen.last(), u"Movie 0096"_s);
    // Selects requests by the end of their path: Emby pages go to /Users/<id>/Items, Jellyfin's to
    // /Items with the user in the query.
    const auto pages = server.requests(emby ? u"/Users/%1/Items"_s.arg(user) : u"/Items"_s);
    QCOMPARE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto &r = pages[i];
        QCOMPARE(r.path, emby ? u"/emby/Users/%1/Items"_s.arg(user) : u"/Items"_s);
        // StartIndex is 48 times the page index: 0, 48 and 96.
        QCOMPARE(r.queryValue(u"StartIndex"_s), QString::number(48 * i));
        QCOMPARE(r.queryValue(u"Limit"_s), u"48"_s);
        QCOMPARE(r.queryValue(u"ParentId"_s), server.libraryId(u"Movies"_s));
        QCOMPARE(r.queryValue(u"IncludeItemTypes"_s), u"Movie"_s);
        QCOMPARE(r.queryValue(u"SortBy"_s), u"SortName"_s);
        // Each dialect asks for its own item field list; the longer Emby list is expected in full.
        QCOMPARE(r.queryValue(u"Fields"_s), emby ? u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,Status,EndDate,Prefix"_s
                                                 : u"CanDelete,PrimaryImageAspectRatio"_s);
        // Only Jellyfin names the user in the query, because Emby names the user in the path.
        QCOMPARE(r.query.hasQueryItem(u"userId"_s), !emby);
        // Emby carries both the stored authorization and the token header and no Authorization;
        // Jellyfin carries only Authorization, whose stored text holds the token.
        if (emby) {
            QCOMPARE(QString::fromUtf8(r.header("X-Emby-Authorization")), *api.source().auth);
            QCOMPARE(QString::fromUtf8(r.header("X-Emby-Token")), *api.source().token);
            QVERIFY(!r.hasHeader("Authorization"));
        } else {
            QCOMPARE(r.queryValue(u"userId"_s), user);
            QCOMPARE(QString::fromUtf8(r.header("Authorization")), *api.source().auth);
            QVERIFY(!r.hasHeader("X-Emby-Authorization") && !r.hasHeader("X-Emby-Token"));
        }
    }

    // The latest release first; a series library asks for series.
    Answer<MediaItemReader::Page> sorted;
    // The Shows tab sorted by latest release, as one page.
    api.tabPage(tabs.value[3], 1, MediaServerApi::SortOrder::LatestReleased, &context, sorted.handler());
    QTRY_VERIFY_WITH_TIMEOUT(sorted.done, 15000);
    QStringList series;
    for (const Item &i : sorted.value.items)
        series << line(i);
    // Dark (2017), then Lost (2004), then Bluey, which has no year, last. Images are the series
    // tags, and Bluey has none.
    QCOMPARE(series, (QStringList{u"%1|Series|Dark|series-Dark||2017"_s.arg(server.idOf(u"Dark"_s)),
                                  u"%1|Series|Lost|series-Lost||2004"_s.arg(server.idOf(u"Lost"_s)),
                                  u"%1|Series|Bluey|-||"_s.arg(server.idOf(u"Bluey"_s))}));
    const auto last = server.requests().last();
    // Latest release sorts by year, then premiere date, then name, all descending.
    QCOMPARE(last.queryValue(u"SortBy"_s), u"ProductionYear,PremiereDate,SortName"_s);
    QCOMPARE(last.queryValue(u"SortOrder"_s), u"Descending"_s);
    QCOMPARE(last.queryValue(u"IncludeItemTypes"_s), u"Series"_s);

    Answer<MediaItemReader::Page> favourites;
    // Favourites across the libraries: a series and two movies.
    api.tabPage(tabs.value[0], 1, MediaServerApi::SortOrder::LatestAdded, &context, favourites.handler());
    QTRY_VERIFY_WITH_TIMEOUT(favourites.done, 15000);
    QStringList favouriteNames;
    for (const Item &i : favourites.value.items)
        favouriteNames << *i.name;
    QCOMPARE(favouriteNames, (QStringList{u"Lost"_s, u"Movie 0001"_s, u"Movie 0003"_s}));
    QCOMPARE(server.requests().last().queryValue(u"Filters"_s), u"IsFavorite"_s);
    // Favourites come in a single request without StartIndex, matching the one-page
    // GridPaging(false).
    QVERIFY(!server.requests().last().query.hasQueryItem(u"StartIndex"_s));

    Answer<MediaItemReader::Page> resume;
    api.tabPage(tabs.value[1], 1, MediaServerApi::SortOrder::ByName, &context, resume.handler());
    QTRY_VERIFY_WITH_TIMEOUT(resume.done, 15000);
    // The resume row holds two entries, the started episode second.
    QCOMPARE(resume.value.items.size(), 2);
    const Item &episode = resume.value.items[1];
    QCOMPARE(line(episode), u"%1|Episode|Lost|episode||Pilot"_s.arg(server.idOf(u"Pilot"_s)));
    QCOMPARE(episode.indexNumber, 3);
    QCOMPARE(episode.seasonName, u"Season 1"_s);
    // 6,000,000,000 ticks are 600 s, ten minutes in.
    QCOMPARE(episode.playbackPositionTicks, 6000000000);
    QCOMPARE(resume.value.items[0].backImage, u"back-started"_s);
    // Each dialect has its own resume path.
    QCOMPARE(server.requests().last().path, emby ? u"/emby/Users/%1/Items/Resume"_s.arg(user) : u"/UserItems/Resume"_s);
    // The resume row asks for at most 24 entries, not the 48 of a grid page.
    QCOMPARE(server.requests().last().queryValue(u"Limit"_s), u"24"_s);

    // A poster address of the item leads to a real image.
    const QString poster = api.imageUrl(server.idOf(u"Movie 0001"_s), MediaServerApi::Image::Primary, u"poster1"_s, 600);
    QCOMPARE(poster, server.address() + server.prefix() + u"/Items/%1/Images/Primary?tag=poster1&maxWidth=600"_s
                                                        .arg(server.idOf(u"Movie 0001"_s)));
    QByteArray bytes;
    HttpClient::send(HttpRequest::get(QUrl(poster)), &context, [&](const HttpResult &r) { bytes = r.body; });
    QTRY_VERIFY_WITH_TIMEOUT(!bytes.isEmpty(), 15000);
    // Fetches the address to prove it leads to an image; the server is expected to scale it to the
    // asked width of 600.
    QCOMPARE(QImage::fromData(bytes).width(), 600);
}

void MediaServerLogicTest::requestsSayOnlyWhatTheServerDeclares_data()
{
    browse_data();
}

// Every request of the client, sent to the server: as Jellyfin each carries only the query
// members and item fields that operation declares, and still gets what the client asks for
// (a recursive resume row, years, the search's movies and series); as Emby the longer forms
// stay.
void MediaServerLogicTest::requestsSayOnlyWhatTheServerDeclares()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(4);
    // The id is known before start, from the populated entries.
    const QString movie = server.idOf(u"Movie 0001"_s);
    QVERIFY(server.start());
    const MediaServerApi api(signedIn(server));
    const QString lost = server.idOf(u"Lost"_s);
    const QString season = server.idOf(u"Season 1"_s);
    // One request of every operation the client builds, the image address wrapped as a GET, all
    // built without being sent.
    const QList<HttpRequest> requests{
        api.viewsRequest(),
        api.tabRequest({.id = u"favorite"_s, .type = u"favorite"_s}, 1, MediaServerApi::SortOrder::ByName),
        api.tabRequest({.id = u"resume"_s, .type = u"resume"_s}, 1, MediaServerApi::SortOrder::ByName),
        api.tabRequest({.id = server.libraryId(u"Movies"_s), .type = u"movies"_s}, 1, MediaServerApi::SortOrder::LatestAdded),
        api.tabRequest({.id = server.libraryId(u"Shows"_s), .type = u"tvshows"_s}, 1, MediaServerApi::SortOrder::LatestReleased),
        api.detailsRequest(movie),
        api.favoriteRequest(movie, true),
        api.favoriteRequest(movie, false),
        api.seasonsRequest(lost),
        api.episodesRequest(lost, season),
        api.resumeEpisodesRequest(lost, season),
        api.searchRequest(u"Movie"_s),
        api.playbackInfoRequest(movie),
        api.reportRequest(PlaybackReports::Kind::Start, {movie, u"s1"_s, 0}),
        api.reportRequest(PlaybackReports::Kind::Progress, {movie, u"s1"_s, 0}),
        api.reportRequest(PlaybackReports::Kind::Stop, {movie, u"s1"_s, 0}),
        HttpRequest::get(QUrl(api.imageUrl(movie, MediaServerApi::Image::Primary, u"poster1"_s, 600))),
    };
    QObject context;
    QList<int> statuses;
    // All are sent at once, and statuses gather in the order the answers arrive.
    for (const HttpRequest &request : requests)
        HttpClient::send(request, &context, [&](const HttpResult &r) { statuses << r.status; });
    QTRY_COMPARE_WITH_TIMEOUT(statuses.size(), requests.size(), 15000);
    // A status of 0 means no HTTP answer came; the message names the last path the server
    // recorded.
    QVERIFY2(!statuses.contains(0), qPrintable(server.requests().last().path));

    // The first matching request's query member, empty when no request matched.
    const auto value = [&](const QString &suffix, const QString &name) {
        return server.requests(suffix).value(0).queryValue(name);
    };
    // True only when a request matched and the member has a non-empty value.
    const auto has = [&](const QString &suffix, const QString &name) {
        const auto found = server.requests(suffix);
        return !found.isEmpty() && !found.first().queryValue(name).isEmpty();
    };
    Answer<MediaItemReader::Page> found;
    // Sent after every request above has its answer, so this search is the last request the server
    // records, which the last() checks below rely on.
    api.search(u"Movie"_s, &context, found.handler());
    QTRY_VERIFY_WITH_TIMEOUT(found.done, 15000);
    // All four titles match "Movie", and the first already carries its year, so the shorter
    // Jellyfin field list still yields years.
    QCOMPARE(found.value.items.size(), 4);
    QCOMPARE(found.value.items.first().year, u"1963"_s);
    // The server lists every query member or field an operation did not declare, and the list must
    // be empty in both dialects.
    QCOMPARE(server.undeclared(), QStringList());
    if (dialect == Dialect::Jellyfin) {
        QCOMPARE(value(u"/UserItems/Resume"_s, u"Fields"_s), u"CanDelete,PrimaryImageAspectRatio"_s);
        QCOMPARE(value(u"/Seasons"_s, u"Fields"_s), u"CanDelete,PrimaryImageAspectRatio,ChildCount"_s);
        // As Jellyfin, the resume request omits Recursive and the seasons request omits the record
        // count, yet the replies above still arrive.
        QVERIFY(!has(u"/UserItems/Resume"_s, u"Recursive"_s));
        QVERIFY(!has(u"/Seasons"_s, u"EnableTotalRecordCount"_s));
        // The search request, being last, leaves out GroupProgramsBySeries as Jellyfin.
        QVERIFY(!server.requests().last().rawQuery.contains(u"GroupProgramsBySeries"_s));
        return;
    }
    // As Emby the resume row goes to /Items/Resume with the longer field list and Recursive set.
    QCOMPARE(value(u"/Items/Resume"_s, u"Fields"_s), u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear"_s);
    QCOMPARE(value(u"/Items/Resume"_s, u"Recursive"_s), u"true"_s);
    QCOMPARE(value(u"/Seasons"_s, u"EnableTotalRecordCount"_s), u"false"_s);
    // The Emby search, the last request, groups programs by series and asks for the full field
    // list.
    QCOMPARE(server.requests().last().queryValue(u"GroupProgramsBySeries"_s), u"true"_s);
    QCOMPARE(server.requests().last().queryValue(u"Fields"_s),
             u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,Status,EndDate,Prefix"_s);
}

void MediaServerLogicTest::searchTermReachesTheServerWhole_data()
{
    // encoded must appear in the raw query followed by "&", so the term is one member and not the
    // last one.
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("encoded");
    // "+" goes as %2B; sent bare, a server would read it as a space and search for "a b".
    QTest::addRow("plus") << u"a+b"_s << u"SearchTerm=a%2Bb&"_s;
    // Space, "&", "#" and "%" are each escaped, so none of them splits the value, starts a
    // fragment or starts a bad escape.
    QTest::addRow("ampersand, hash, percent") << u"R&D #1 100%"_s << u"SearchTerm=R%26D%20%231%20100%25&"_s;
    // Non-ASCII text goes as its UTF-8 bytes, each percent-encoded.
    QTest::addRow("Chinese") << u"流浪地球"_s << u"SearchTerm=%E6%B5%81%E6%B5%AA%E5%9C%B0%E7%90%83&"_s;
}

// A search term is one query value, percent-encoded: "+" as "%2B", so no server reads a space.
void MediaServerLogicTest::searchTermReachesTheServerWhole()
{
    QFETCH(QString, term);
    // Both dialects run inside one row, each with its own server.
    for (const Dialect dialect : {Dialect::Emby, Dialect::Jellyfin}) {
        LoopbackMediaServer server(dialect);
        server.populate(2);
        QVERIFY(server.start());
        const MediaServerApi api(signedIn(server));
        Answer<MediaItemReader::Page> found;
        QObject context;
        api.search(term, &context, found.handler());
        QTRY_VERIFY_WITH_TIMEOUT(found.done, 15000);
        QVERIFY(found.outcome.ok());
        const auto r = server.requests().last();
        // The server decodes exactly the typed term.
        QCOMPARE(r.queryValue(u"SearchTerm"_s), term);
        QFETCH(QString, encoded);
        // The raw query shows the exact encoding the row expects.
        QVERIFY2(r.rawQuery.contains(encoded), qPrintable(r.rawQuery));
    }
}

void MediaServerLogicTest::badReplies_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // silent makes the server never answer, which only the timeout can end.
    QTest::addColumn<bool>("silent");
    QTest::addColumn<Failure>("failure");
    for (const Dialect d : {Dialect::Emby, Dialect::Jellyfin}) {
        const char *n = d == Dialect::Emby ? "Emby" : "Jellyfin";
        // A 500 is a Status failure, kept apart from unreadable replies.
        QTest::addRow("%s: 500", n) << d << u"Views"_s << 500 << QByteArray("oops") << false << Failure::Status;
        QTest::addRow("%s: not JSON", n) << d << u"Views"_s << 200 << QByteArray("<html>") << false << Failure::BadReply;
        // Valid JSON that is not an object is still a BadReply.
        QTest::addRow("%s: a JSON list", n) << d << u"Views"_s << 200 << QByteArray("[1]") << false << Failure::BadReply;
        QTest::addRow("%s: never answers", n) << d << u"Views"_s << 0 << QByteArray() << true << Failure::TimedOut;
        // An empty suffix revokes the tokens instead of setting a fault: the signed-in request
        // then meets an ended session.
        QTest::addRow("%s: token expired", n) << d << QString() << 0 << QByteArray() << false << Failure::SessionEnded;
        // A 403 after sign-in is a plain Status failure; only the revoked token ends the session.
        QTest::addRow("%s: 403 after sign-in", n) << d << u"Views"_s << 403 << QByteArray("{}") << false << Failure::Status;
        // A views reply whose Items is a text, null or absent is BadReply, not an empty library
        // list.
        QTest::addRow("%s: Items a text", n) << d << u"Views"_s << 200 << QByteArray(R"({"Items":"x"})") << false
                                            << Failure::BadReply;
        QTest::addRow("%s: Items null", n) << d << u"Views"_s << 200 << QByteArray(R"({"Items":null})") << false
                                          << Failure::BadReply;
        QTest::addRow("%s: no Items", n) << d << u"Views"_s << 200 << QByteArray(R"({"TotalRecordCount":0})") << false
                                        << Failure::BadReply;
        // A sign-in reply without an AccessToken, or without a user Id, gives no usable record and
        // is a BadReply.
        QTest::addRow("%s: sign-in without a token", n) << d << u"AuthenticateByName"_s << 200
                                                        << QByteArray(R"({"User":{"Id":"u"}})") << false << Failure::BadReply;
        QTest::addRow("%s: sign-in without a user", n) << d << u"AuthenticateByName"_s << 200
                                                       << QByteArray(R"({"AccessToken":"t","User":{}})") << false << Failure::BadReply;
    }
}

// Every bad answer ends in a failure value with a one-line reason, never a crash or a hang; a
// 401 after the sign-in ends the session and its reason names the source.
void MediaServerLogicTest::badReplies()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, suffix);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, silent);
    QFETCH(Failure, failure);
    LoopbackMediaServer server(dialect);
    server.populate(4);
    QVERIFY(server.start());
    QObject context;
    // The sign-in rows fault the sign-in itself, which needs no prior sign-in.
    if (suffix == u"AuthenticateByName"_s) {
        // The path without the /emby prefix also selects Emby's sign-in, so one fault serves both
        // dialects.
        server.setFault(u"/Users/AuthenticateByName"_s, {status, body, "application/json", false});
        Answer<NetworkFolder> answer;
        MediaServerApi::signIn(form(server), client, &context, answer.handler());
        QTRY_VERIFY_WITH_TIMEOUT(answer.done, 15000);
        QCOMPARE(answer.outcome.failure, failure);
        QVERIFY(!answer.outcome.reason.isEmpty());
        return;
    }
    // The other rows need a live token before the fault is set, so the sign-in is not faulted.
    NetworkFolder source = signedIn(server);
    if (suffix.isEmpty())
        server.revokeTokens();
    else
        server.setFault(suffix, {status, body, "application/json", silent});
    HttpRequest request = MediaServerApi(source).viewsRequest();
    // Timeouts of 300 ms let the silent row end as TimedOut well inside the 15 s wait.
    if (silent)
        request.withTimeouts(300, 300);
    Answer<QJsonObject> answer;
    // sendForList also checks the reply's shape, which turns the Items rows into BadReply.
    MediaServerApi(source).sendForList(request, &context, answer.handler());
    QTRY_VERIFY_WITH_TIMEOUT(answer.done, 15000);
    QCOMPARE(answer.outcome.failure, failure);
    QVERIFY(!answer.outcome.reason.isEmpty());
    // No reason ever carries the token.
    QVERIFY(!answer.outcome.reason.contains(*source.token));
    // The reason is built by reasonOf from the failure, the status and the source name alone, for
    // example "The server answered HTTP 500".
    QCOMPARE(answer.outcome.reason, MediaServerApi::reasonOf(failure, status, *source.name));
    // Only an ended session names the source; here the name is the address, since the form had no
    // name.
    QCOMPARE(answer.outcome.reason.contains(*source.name), failure == Failure::SessionEnded);
}

void MediaServerLogicTest::unsafeIdsAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    // Wraps a raw JSON id in a one-library views reply.
    const auto view = [](const QByteArray &id) {
        return R"({"Items":[{"Id":)" + id + R"(,"CollectionType":"movies","Name":"Movies"}]})";
    };
    QTest::newRow("..") << view(R"("..")") << true;
    QTest::newRow(".") << view(R"(".")") << true;
    QTest::newRow("a slash") << view(R"("a/b")") << true;
    // The JSON "a\\b" is an id with one backslash.
    QTest::newRow("a backslash") << view(R"("a\\b")") << true;
    // Percent-encoded dots become ".." once decoded, whatever their case.
    QTest::newRow("dots, percent-encoded") << view(R"("%2e%2E")") << true;
    QTest::newRow("a slash, percent-encoded") << view(R"("..%2Fx")") << true;
    // The series id of an episode is checked too, not only Id.
    QTest::newRow("a series id") << QByteArray(R"({"Items":[{"Id":"e1","Type":"Episode","SeriesId":"../Users"}]})") << true;
    QTest::newRow("a person's id") << QByteArray(R"({"Id":"m1","People":[{"Id":"/x","Name":"A","Type":"Actor"}]})") << true;
    // Dots inside an id are fine: only exactly "." or ".." is refused.
    QTest::newRow("dots within an id") << view(R"("a..b")") << false;
    // Three dots are neither "." nor "..", so they pass.
    QTest::newRow("three dots") << view(R"("...")") << false;
    // A bare percent sign decodes to no separator or dot, so it passes.
    QTest::newRow("a percent sign") << view(R"("100%")") << false;
    // Names are not checked, only ids; a name may hold slashes.
    QTest::newRow("a slash in a name") << QByteArray(R"({"Items":[{"Id":"v1","Name":"../AC/DC"}]})") << false;
}

// An id that is "." or "..", or holds a path separator (also percent-encoded), would lead the
// next request elsewhere on the server: the reply holding it is not read.
void MediaServerLogicTest::unsafeIdsAreRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    LoopbackMediaServer server(Dialect::Emby);
    server.populate(4);
    QVERIFY(server.start());
    const NetworkFolder source = signedIn(server);
    // Replaces the views reply with the row's body.
    server.setFault(u"Views"_s, {200, body, "application/json", false});
    QObject context;
    Answer<QList<Item>> answer;
    MediaServerApi(source).tabs(&context, answer.handler());
    QTRY_VERIFY_WITH_TIMEOUT(answer.done, 15000);
    // A refused reply fails as a whole with the generic unreadable-reply reason and no tabs. An
    // accepted one gives tabs, the pseudo-tabs at least.
    QCOMPARE(answer.outcome.failure, refused ? Failure::BadReply : Failure::None);
    QCOMPARE(answer.outcome.reason, refused ? u"The server's reply cannot be read"_s : QString());
    QCOMPARE(answer.value.isEmpty(), refused);
}

void MediaServerLogicTest::tool_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    // Exit 0 on success, 1 for a failed request, 2 for a blank password, and 3 when the server
    // ended the session.
    const QList<std::pair<const char *, int>> modes{
        {"home", 0}, {"search", 0}, {"item", 0}, {"series", 0}, {"detected", 0}, {"wrong password", 1},
        {"unreachable", 1}, {"bad reply", 1}, {"items not a list", 1}, {"session ended", 3}, {"no password", 2}};
    for (const Dialect d : {Dialect::Emby, Dialect::Jellyfin}) {
        const char *n = d == Dialect::Emby ? "Emby" : "Jellyfin";
        for (const auto &[mode, exitCode] : modes)
            QTest::addRow("%s: %s", n, mode) << d << QString::fromLatin1(mode) << exitCode;
    }
}

// tarvix-mediaserver against the loopback server: the home, a search, a movie and a series as the
// screens would show them, the dialect found by asking the server when no flag names it, and
// one line saying why for each failure (exit 3 for a session the server ended); the password
// and the token never appear.
void MediaServerLogicTest::tool()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, mode);
    LoopbackMediaServer server(dialect);
    server.populate(96);
    QVERIFY(server.start());
    QString address = server.address().mid(7); // as typed, without the scheme
    QStringList args;
    // Only "detected" gives no dialect flag, so the tool must find the dialect by asking the
    // server.
    if (mode != u"detected"_s)
        args << (dialect == Dialect::Emby ? u"--emby"_s : u"--jellyfin"_s);
    // The credentials go in through the environment, never on the command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIX_MEDIASERVER_USER"_s, LoopbackMediaServer::userName);
    env.insert(u"TARVIX_MEDIASERVER_PASSWORD"_s, LoopbackMediaServer::password);
    const QString first = server.idOf(u"Movie 0001"_s);
    if (mode == u"search"_s)
        args << u"--search"_s << u"movie 000"_s;
    else if (mode == u"item"_s)
        args << u"--item"_s << first;
    else if (mode == u"series"_s)
        args << u"--item"_s << server.idOf(u"Lost"_s);
    else if (mode == u"wrong password"_s)
        env.insert(u"TARVIX_MEDIASERVER_PASSWORD"_s, u"wrong"_s);
    else if (mode == u"no password"_s)
        env.insert(u"TARVIX_MEDIASERVER_PASSWORD"_s, u"  "_s);
    else if (mode == u"bad reply"_s)
        server.setFault(u"Views"_s, {200, "<html>", "text/html", false});
    else if (mode == u"items not a list"_s)
        server.setFault(u"Views"_s, {200, R"({"Items":"Movies"})", "application/json", false});
    else if (mode == u"session ended"_s)
        server.setFault(u"Views"_s, {401, "", "text/plain", false});
    if (mode == u"unreachable"_s) {
        // Listens only to obtain a free local port. The server is destroyed when the block ends,
        // so the tool meets a closed port and is refused at once instead of hanging.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        address = u"127.0.0.1:%1"_s.arg(closed.serverPort());
    }
    args << address;

    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TARVIX_MEDIASERVER_BIN), args);
    // Waits up to 30 s for the tool to exit, which also covers the unreachable row.
    QTRY_VERIFY_WITH_TIMEOUT(tool.state() == QProcess::NotRunning, 30000);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QTEST(tool.exitCode(), "exitCode");
    // Every token the server issued, plus the password; none may appear on either output stream.
    const QStringList secrets = server.tokens() << LoopbackMediaServer::password;
    for (const QString &secret : secrets)
        QVERIFY(!out.contains(secret) && !err.contains(secret));
    // On failure stdout stays empty and stderr holds exactly one line.
    if (tool.exitCode() != 0) {
        QVERIFY(out.isEmpty());
        QCOMPARE(err.count(u'\n'), 1);
        if (mode == u"items not a list"_s)
            QCOMPARE(err, u"Libraries failed: The server's reply cannot be read\n"_s);
        if (mode == u"session ended"_s)
            QVERIFY2(err.startsWith(u"Libraries failed: Your sign-in to "_s), qPrintable(err));
        return;
    }
    if (mode == u"detected"_s) {
        // Without a flag the tool reports the kind it found on stderr. The Emby sign-in goes under
        // /emby/ and the Jellyfin one does not, which proves it asked in the right form.
        QCOMPARE(err, u"Server kind: %1\n"_s.arg(protocolOf(dialect)));
        QVERIFY(server.requests(u"/Users/AuthenticateByName"_s).first().path.startsWith(u"/emby/"_s)
                == (dialect == Dialect::Emby));
    } else {
        // With a flag given, stderr stays empty on success.
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // An item line is tab-separated: type, id, name and year.
    const QString movie = u"Movie\t%1\tMovie 0001\t%2"_s.arg(first, QString::number(server.entry(first)->year));
    if (mode == u"home"_s || mode == u"detected"_s) {
        // The first four lines are the tabs with their totals: Favorites 3, Resume 2, Movies 96,
        // Shows 3.
        QCOMPARE(lines.mid(0, 4), (QStringList{u"tab\tFavorites\t3"_s, u"tab\tResume\t2"_s, u"tab\tMovies\t96"_s,
                                               u"tab\tShows\t3"_s}));
        // 4 tab lines plus 3 favourites, 2 resume entries, only the first page of 48 movies, and 3
        // shows: 60 lines.
        QCOMPARE(lines.size(), 4 + 3 + 2 + 48 + 3);
        QVERIFY(lines.contains(u"item\tMovies\t"_s + movie));
        QVERIFY(lines.contains(u"item\tFavorites\t"_s + movie));
        QVERIFY(lines.contains(u"item\tResume\tEpisode\t%1\tLost\tPilot"_s.arg(server.idOf(u"Pilot"_s))));
        QVERIFY(lines.contains(u"item\tShows\tSeries\t%1\tBluey\t"_s.arg(server.idOf(u"Bluey"_s))));
        // The music library is left out here as on the home screen.
        QVERIFY(!out.contains(u"Music"_s));
        const auto signIns = server.requests(u"/Users/AuthenticateByName"_s);
        QCOMPARE(signIns.size(), 1);
        // One sign-in, and it carries a DeviceId, which both servers require.
        QVERIFY(signIns[0].header(dialect == Dialect::Emby ? "X-Emby-Authorization" : "Authorization").contains("DeviceId=\""));
    } else if (mode == u"search"_s) {
        // "movie 000" matches Movie 0001 to Movie 0009, nine lines.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.first(), u"item\tsearch\t"_s + movie);
    } else if (mode == u"series"_s) {
        // A series gives its detail line and seasons but no stream, since a series cannot be
        // played.
        QCOMPARE(lines.first(), u"detail\tSeries\tLost\t2004"_s);
        QVERIFY(!out.contains(u"stream"_s));
        // The last two lines are the two seasons, in order.
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{u"season\t%1\tSeason 1"_s.arg(server.idOf(u"Season 1"_s)),
                              u"season\t%1\tSeason 2"_s.arg(server.idOf(u"Season 2"_s))}));
    } else {
        // For a movie: the detail and fact lines, eight person lines, then the stream address and
        // one subtitle with its title, codec and kind. The media source id equals the item id,
        // hence the id twice in the subtitle path.
        const QString prefix = server.address() + server.prefix();
        QStringList expected{u"detail\tMovie\tMovie 0001\t%1"_s.arg(server.entry(first)->year),
                             u"fact\tArea\tUnited States,United Kingdom"_s, u"fact\tGenres\tDrama,Sci-Fi"_s,
                             u"fact\tDirector\tJane Director"_s, u"fact\tMain Actors\tActor 1,Actor 2"_s};
        for (int i = 1; i <= 8; ++i)
            expected << u"person\tActor\tActor %1"_s.arg(i);
        QCOMPARE(lines, expected + (QStringList{u"stream\t%1/Videos/%2/stream?static=true"_s.arg(prefix, first),
                                     u"subtitle\tChinese - SUBRIP - External\t%1/Videos/%2/%2/Subtitles/2/Stream.subrip"_s
                                         .arg(prefix, first)}));
    }
}

// Texts from the server cannot end a field or a line of the tool's output: tabs, line breaks,
// control characters and backslashes come out escaped; an id of ".." is an unreadable reply.
void MediaServerLogicTest::toolFieldsCannotForgeLines()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(4);
    LoopbackMediaServer::Entry forged;
    // A tab inside an id must not split the id into two fields.
    forged.id = u"x\ty"_s;
    forged.type = u"Movie"_s;
    forged.libraryId = server.libraryId(u"Movies"_s);
    // Holds a tab, a newline followed by a whole forged item line, a carriage return, a terminal
    // escape sequence, a backslash, U+0085 and U+2028.
    forged.name = u"Evil\tname\nitem\tsearch\tMovie\tforged\r\x1b[2J\\\u0085\u2028"_s;
    forged.year = 1999;
    server.add(forged);
    // A copy whose id is "..", to make one search reply unreadable.
    LoopbackMediaServer::Entry dots = forged;
    dots.id = u".."_s;
    dots.name = u"Dots"_s;
    server.add(dots);
    QVERIFY(server.start());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIX_MEDIASERVER_USER"_s, LoopbackMediaServer::userName);
    env.insert(u"TARVIX_MEDIASERVER_PASSWORD"_s, LoopbackMediaServer::password);
    // Runs the tool's Jellyfin search for a term and returns stdout, storing stderr through err.
    const auto run = [&](const QString &term, QString *err) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(TARVIX_MEDIASERVER_BIN), {u"--jellyfin"_s, u"--search"_s, term, server.address()});
        // The lambda returns QString, so the QTRY wait, which returns on failure, runs in an inner
        // lambda returning void.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(tool.state() == QProcess::NotRunning, 30000); }();
        *err = QString::fromUtf8(tool.readAllStandardError());
        return QString::fromUtf8(tool.readAllStandardOutput());
    };
    QString err;
    const QStringList fields{u"item"_s, u"search"_s, u"Movie"_s, uR"(x\ty)"_s,
                             uR"(Evil\tname\nitem\tsearch\tMovie\tforged\r\x1B[2J\\\x85\u2028)"_s, u"1999"_s};
    // Exactly one line comes out, so the forged item never appears as its own line.
    QCOMPARE(run(u"Evil"_s, &err), fields.join(u'\t') + u'\n');
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // The reply holding ".." is refused as a whole: no output and the one-line search failure.
    QCOMPARE(run(u"Dots"_s, &err), QString());
    QCOMPARE(err, u"Search failed: The server's reply cannot be read\n"_s);
}

// The device profile goes byte for byte as the servers' own clients send it: members in their
// order, "MaxAudioChannels" as text, twelve subtitle profiles, h264 and hevc twice.
void MediaServerLogicTest::deviceProfileBytes()
{
    const QByteArray expected =
        R"({"TranscodingProfiles":[{"AudioCodec":"aac,mp3,wav,ac3,eac3,flac,opus","BreakOnNonKeyFrames":true,)"
        R"("Type":"Video","Protocol":"hls","MaxAudioChannels":"6","VideoCodec":"hevc,h264,mpeg4","Container":"ts",)"
        R"("Context":"Streaming","MinSegments":2}],"MaxStreamingBitrate":40000000,"CodecProfiles":[)"
        R"({"Codec":"h264","ApplyConditions":[)"
        R"({"Condition":"NotEquals","Property":"IsAnamorphic","Value":"true","IsRequired":false},)"
        R"({"Condition":"EqualsAny","Property":"VideoProfile","Value":"high|main|baseline|constrained baseline","IsRequired":false},)"
        R"({"Condition":"LessThanEqual","Property":"VideoLevel","Value":"80","IsRequired":false},)"
        R"({"Condition":"NotEquals","Property":"IsInterlaced","Value":"true","IsRequired":false}],"Type":"Video"},)"
        R"({"Type":"Video","ApplyConditions":[)"
        R"({"Condition":"NotEquals","Property":"IsAnamorphic","Value":"true","IsRequired":false},)"
        R"({"Condition":"EqualsAny","Property":"VideoProfile","Value":"high|main|main 10","IsRequired":false},)"
        R"({"Condition":"LessThanEqual","Property":"VideoLevel","Value":"175","IsRequired":false},)"
        R"({"Condition":"NotEquals","Property":"IsInterlaced","Value":"true","IsRequired":false}],"Codec":"hevc"}],)"
        R"("MaxStaticBitrate":40000000,"ContainerProfiles":[],)"
        R"("ResponseProfiles":[{"Container":"m4v","MimeType":"video/mp4","Type":"Video"}],"SubtitleProfiles":[)"
        R"({"Method":"Embed","Format":"ass"},{"Method":"Embed","Format":"ssa"},{"Method":"Embed","Format":"subrip"},)"
        R"({"Method":"Embed","Format":"sub"},{"Method":"Embed","Format":"pgssub"},{"Method":"External","Format":"subrip"},)"
        R"({"Method":"External","Format":"sub"},{"Method":"External","Format":"ass"},{"Method":"External","Format":"ssa"},)"
        R"({"Method":"External","Format":"vtt"},{"Method":"External","Format":"ass"},{"Method":"External","Format":"ssa"}],)"
        R"("MusicStreamingTranscodingBitrate":40000000,"DirectPlayProfiles":[{"VideoCodec":)"
        R"("h264,hevc,dvhe,dvh1,h264,hevc,hev1,mpeg4,vp9","AudioCodec":"aac,mp3,wav,ac3,eac3,flac,truehd,dts,dca,opus",)"
        R"("Container":"mov,mp4,mkv,webm","Type":"Video"}]})";
    // Compared as bytes, because member order matters; QJsonObject keeps keys sorted and would
    // hide a wrong order.
    QCOMPARE(PlaybackReports::deviceProfile(), expected);
    // The playback-information body wraps the same bytes under DeviceProfile.
    QCOMPARE(PlaybackReports::playbackInfoBody(), "{\"DeviceProfile\":" + expected + '}');
    // Spliced together, the body is still one JSON object.
    QVERIFY(QJsonDocument::fromJson(PlaybackReports::playbackInfoBody()).isObject());
}

void MediaServerLogicTest::reportBodies_data()
{
    QTest::addColumn<PlaybackReports::Kind>("kind");
    QTest::addColumn<QByteArray>("expected");
    // 123456 ms are 1,234,560,000 ticks. The quote in the id is escaped, and the id also serves as
    // MediaSourceId. Start alone carries NowPlayingQueue.
    QTest::addRow("start") << PlaybackReports::Kind::Start
        << QByteArray(R"({"PositionTicks":1234560000,"CanSeek":true,"PlayMethod":"DirectStream","PlaybackRate":1,)"
                      R"("IsMuted":false,"MediaSourceId":"it\"1","PlaySessionId":"s1","ItemId":"it\"1","PlaylistIndex":0,)"
                      R"("IsPaused":false,"NowPlayingQueue":[{"PlaylistItemId":"playlistItem0","Id":"it\"1"}],"PlaylistLength":1})");
    // Progress adds RepeatMode and EventName "TimeUpdate", in an order of its own.
    QTest::addRow("progress") << PlaybackReports::Kind::Progress
        << QByteArray(R"({"PlaylistLength":1,"RepeatMode":"RepeatNone","PositionTicks":1234560000,"IsPaused":false,)"
                      R"("PlaylistIndex":0,"PlayMethod":"DirectStream","CanSeek":true,"ItemId":"it\"1","PlaySessionId":"s1",)"
                      R"("PlaybackRate":1,"EventName":"TimeUpdate","MediaSourceId":"it\"1","IsMuted":false})");
    // Stop has neither the queue nor an event name, and its members come in yet another order.
    QTest::addRow("stop") << PlaybackReports::Kind::Stop
        << QByteArray(R"({"PlayMethod":"DirectStream","PlaylistIndex":0,"PlaybackRate":1,"RepeatMode":"RepeatNone",)"
                      R"("CanSeek":true,"ItemId":"it\"1","MediaSourceId":"it\"1","PositionTicks":1234560000,)"
                      R"("PlaylistLength":1,"IsMuted":false,"PlaySessionId":"s1","IsPaused":false})");
}

// The three reports in their members' order; the position in ticks of 100 ns, the item id as
// the media source, and an id that holds a quote stays valid JSON. A new play session id is
// 32 hex digits, another each time.
void MediaServerLogicTest::reportBodies()
{
    QFETCH(PlaybackReports::Kind, kind);
    QFETCH(QByteArray, expected);
    // The fields are the item id, the play session id and the position in milliseconds.
    const QByteArray body = PlaybackReports::body(kind, {u"it\"1"_s, u"s1"_s, 123456});
    QCOMPARE(body, expected);
    // The escaped quote keeps each body valid JSON.
    QVERIFY(QJsonDocument::fromJson(body).isObject());
    const QString id = PlaybackReports::newPlaySessionId();
    // A play session id is 32 lower-case hex digits.
    QVERIFY2(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(id).hasMatch(), qPrintable(id));
    // Two calls give different ids.
    QVERIFY(id != PlaybackReports::newPlaySessionId());
}

void MediaServerLogicTest::playbackInfoReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("subtitles");
    QTest::addColumn<QString>("session");
    QTest::addColumn<qint64>("ticks");
    // A video stream, an internal subtitle, an external one with codec and title, and an external
    // one with neither.
    const QByteArray streams = R"("MediaStreams":[{"Type":"Video","Index":0},
        {"Type":"Subtitle","Index":1,"IsExternal":false,"Codec":"subrip"},
        {"Type":"Subtitle","Index":3,"IsExternal":true,"Codec":"srt","DisplayTitle":"Chinese"},
        {"Type":"Subtitle","Index":4,"IsExternal":true}])";
    QTest::addRow("as the servers answer: no UserData")
        << QByteArray(R"({"MediaSources":[{"Id":"ms1",)" + streams + R"(}],"PlaySessionId":"abc"})")
        << u"ms1"_s << u"3 srt Chinese|4  "_s << u"abc"_s << qint64(-1);
    QTest::addRow("no PlaySessionId")
        << QByteArray(R"({"MediaSources":[{"Id":"ms1",)" + streams + R"(}]})")
        << u"ms1"_s << u"3 srt Chinese|4  "_s << u"-"_s << qint64(-1);
    // A null source Id gives a source with empty id and no subtitles. A numeric PlaySessionId is
    // not read, and the position comes from UserData.
    QTest::addRow("PlaySessionId not a text, UserData with a position")
        << QByteArray(R"({"MediaSources":[{"Id":null}],"PlaySessionId":7,"UserData":{"PlaybackPositionTicks":50000}})")
        << QString() << QString() << u"-"_s << qint64(50000);
    // With no MediaSources there is no source, but the session id is still read.
    QTest::addRow("no media source") << QByteArray(R"({"PlaySessionId":"abc","ErrorCode":"NotAllowed"})")
                                     << u"-"_s << QString() << u"abc"_s << qint64(-1);
}

// The reply's session id is read whenever it is a text, with or without "UserData"; the
// saved position only when "UserData" carries it; external subtitles only, in stream order.
void MediaServerLogicTest::playbackInfoReply()
{
    QFETCH(QByteArray, reply);
    const auto info = MediaItemReader::playbackInfo(QJsonDocument::fromJson(reply).object());
    QStringList subtitles;
    if (info.source) {
        for (const auto &s : info.source->externalSubtitles)
            subtitles << u"%1 %2 %3"_s.arg(s.index).arg(s.codec, s.displayTitle);
    }
    // "-" stands for no source, apart from a source with an empty id.
    QTEST(info.source ? info.source->id : u"-"_s, "source");
    QTEST(subtitles.join(u'|'), "subtitles");
    QTEST(info.playSessionId.value_or(u"-"_s), "session");
    QTEST(info.positionTicks.value_or(-1), "ticks");
}

void MediaServerLogicTest::playbackRequests_data()
{
    browse_data();
}

// Playback information and the three reports against the server in each dialect: the
// dialect's paths and queries, the source's headers, the device profile as the body, and the
// stream and subtitle addresses made from the reply, with no token in any address.
void MediaServerLogicTest::playbackRequests()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(2);
    const QString id = server.idOf(u"Movie 0001"_s);
    // Adds an external srt subtitle at index 3 to the first movie.
    server.addExternalSubtitle(id, 3, u"srt"_s, u"Chinese"_s, "1\n00:00:00,000 --> 00:00:05,000\nx\n");
    QVERIFY(server.start());
    const MediaServerApi api(signedIn(server));
    const bool emby = dialect == Dialect::Emby;
    QObject context;

    Answer<MediaItemReader::PlaybackInfo> info;
    api.playbackInfo(id, &context, info.handler());
    QTRY_VERIFY_WITH_TIMEOUT(info.done, 15000);
    QVERIFY2(info.outcome.ok(), qPrintable(info.outcome.reason));
    const auto r = server.requests().last();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, server.prefix() + u"/Items/%1/PlaybackInfo"_s.arg(id));
    // The exact raw query per dialect: Emby's three members, or Jellyfin's userId alone.
    QCOMPARE(r.rawQuery, emby ? u"AutoOpenLiveStream=false&IsPlayback=false&UserId=%1"_s.arg(server.userId())
                              : u"userId=%1"_s.arg(server.userId()));
    // The body is the device-profile request body, byte for byte.
    QCOMPARE(r.body, PlaybackReports::playbackInfoBody());
    QVERIFY(r.header("Content-Type").startsWith("application/json"));
    QCOMPARE(QString::fromUtf8(r.header(emby ? "X-Emby-Authorization" : "Authorization")), *api.source().auth);
    // The session id read is the one the server issued last.
    QCOMPARE(info.value.playSessionId, server.lastPlaySessionId());
    QVERIFY(info.value.source);
    QCOMPARE(info.value.source->id, server.mediaSourceIdOf(id));
    QCOMPARE(info.value.source->externalSubtitles.size(), 1);
    // Built from the item, the media source from the reply, the index and the codec.
    const QString subtitle = api.subtitleUrl(id, info.value.source->id, 3, u"srt"_s);
    QCOMPARE(subtitle, server.address() + server.prefix()
                           + u"/Videos/%1/%2/Subtitles/3/Stream.srt"_s.arg(id, server.mediaSourceIdOf(id)));
    // The stream address asks for the file as stored, with static=true.
    QCOMPARE(api.streamUrl(id), server.address() + server.prefix() + u"/Videos/%1/stream?static=true"_s.arg(id));

    using K = PlaybackReports::Kind;
    const QList<std::pair<K, QString>> reports{{K::Start, u"/Sessions/Playing"_s},
                                               {K::Progress, u"/Sessions/Playing/Progress"_s},
                                               {K::Stop, u"/Sessions/Playing/Stopped"_s}};
    for (const auto &[kind, path] : reports) {
        Answer<bool> sent;
        // Each report uses item id, play session "s1" and 5000 ms.
        api.report(kind, {id, u"s1"_s, 5000}, &context, sent.handler());
        QTRY_VERIFY_WITH_TIMEOUT(sent.done, 15000);
        QVERIFY(sent.value);
        const auto last = server.requests().last();
        // The server accepts each report with 204 and no content.
        QCOMPARE(last.status, 204);
        QCOMPARE(last.path, server.prefix() + path);
        // Emby's start and progress reports carry reqformat=json; the stop report and every
        // Jellyfin report have no query.
        QCOMPARE(last.rawQuery, emby && kind != K::Stop ? u"reqformat=json"_s : QString());
        QCOMPARE(last.body, PlaybackReports::body(kind, {id, u"s1"_s, 5000}));
    }
    // The token goes only in headers, never in a path or query, so stream and subtitle addresses
    // can be handed to a player without exposing it.
    for (const auto &req : server.requests()) {
        QVERIFY(!req.rawQuery.contains(*api.source().token));
        QVERIFY(!req.path.contains(*api.source().token));
    }
}

void MediaServerLogicTest::serverFeatures_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QJsonValue>("version");
    // quick connect, trickplay, media segments, chapter markers
    QTest::addColumn<QString>("gated");
    const QString jellyfin = u"Jellyfin Server"_s;
    // Jellyfin 10.8 offers none of the gated features.
    QTest::addRow("Jellyfin 10.8.13") << jellyfin << QJsonValue(u"10.8.13"_s) << u"----"_s;
    // From 10.9 Jellyfin offers Quick Connect and trickplay.
    QTest::addRow("Jellyfin 10.9.0") << jellyfin << QJsonValue(u"10.9.0"_s) << u"QT--"_s;
    QTest::addRow("Jellyfin 10.9.11") << jellyfin << QJsonValue(u"10.9.11"_s) << u"QT--"_s;
    // From 10.10 media segments are added.
    QTest::addRow("Jellyfin 10.10.0") << jellyfin << QJsonValue(u"10.10.0"_s) << u"QTS-"_s;
    // A pre-release suffix does not stop the version from reading as 10.11.
    QTest::addRow("Jellyfin 10.11.0-rc1") << jellyfin << QJsonValue(u"10.11.0-rc1"_s) << u"QTS-"_s;
    QTest::addRow("Jellyfin 12.0.0") << jellyfin << QJsonValue(u"12.0.0"_s) << u"QTS-"_s;
    // A version below 10.9 offers none.
    QTest::addRow("Jellyfin 9.99") << jellyfin << QJsonValue(u"9.99"_s) << u"----"_s;
    // A version that is not numeric, or has a single number, offers none.
    QTest::addRow("Jellyfin garbage") << jellyfin << QJsonValue(u"ten.ten"_s) << u"----"_s;
    QTest::addRow("Jellyfin one number") << jellyfin << QJsonValue(u"11"_s) << u"----"_s;
    // A JSON number is not a version text, so it offers none.
    QTest::addRow("Jellyfin version a number") << jellyfin << QJsonValue(10.10) << u"----"_s;
    QTest::addRow("Jellyfin without version") << jellyfin << QJsonValue(QJsonValue::Undefined) << u"----"_s;
    // Rows without a product send no ProductName and read as Emby. Emby 4.8 offers trickplay and
    // chapter markers, and 4.7 offers none.
    QTest::addRow("Emby 4.8.10.0") << QString() << QJsonValue(u"4.8.10.0"_s) << u"-T-C"_s;
    QTest::addRow("Emby 4.7.14.0") << QString() << QJsonValue(u"4.7.14.0"_s) << u"----"_s;
    QTest::addRow("Emby garbage") << QString() << QJsonValue(u"x"_s) << u"----"_s;
    QTest::addRow("Emby without version") << QString() << QJsonValue(QJsonValue::Undefined) << u"----"_s;
}

// The features a server offers by its product and version: every gated one needs a version
// that reads as new enough; next up and played marks are everywhere.
void MediaServerLogicTest::serverFeatures()
{
    QFETCH(QString, product);
    QFETCH(QJsonValue, version);
    QFETCH(QString, gated);
    QJsonObject info{{u"ServerName"_s, u"x"_s}};
    // ProductName goes in only for the Jellyfin rows.
    if (!product.isEmpty())
        info.insert(u"ProductName"_s, product);
    if (!version.isUndefined())
        info.insert(u"Version"_s, version);
    const ServerFeatures f = ServerFeatures::fromPublicInfo(info);
    const QString got = QString(f.quickConnect ? u'Q' : u'-') + (f.trickplay ? u'T' : u'-')
        + (f.mediaSegments ? u'S' : u'-') + (f.chapterMarkers ? u'C' : u'-');
    QCOMPARE(got, gated);
    // Next up and played marks do not depend on product or version.
    QVERIFY(f.nextUp);
    QVERIFY(f.playedMarks);
}

void MediaServerLogicTest::serverFeaturesAskedOncePerServer_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("quickConnect");
    QTest::addRow("Emby") << Dialect::Emby << QString() << false;
    QTest::addRow("Jellyfin") << Dialect::Jellyfin << QString() << true;
    QTest::addRow("Jellyfin 10.8") << Dialect::Jellyfin << u"10.8.13"_s << false;
}

// Many screens asking about one server make one anonymous request in the dialect's form; each
// hears the answer once, those of a closed screen not at all; a later ask is answered without
// a request.
void MediaServerLogicTest::serverFeaturesAskedOncePerServer()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, version);
    QFETCH(bool, quickConnect);
    LoopbackMediaServer server(dialect);
    if (!version.isEmpty())
        server.setVersion(version);
    QVERIFY(server.start());
    // Maps the test server's dialect to the client's own type.
    const MediaServerDialect d = dialect == Dialect::Emby ? MediaServerDialect::Emby : MediaServerDialect::Jellyfin;
    QVERIFY(!ServerFeaturesCache::known(server.address()));

    QObject context;
    QList<ServerFeatures> heard;
    auto gone = std::make_unique<QObject>();
    bool goneHeard = false;
    // Three askers on one context, before any answer has come.
    for (int i = 0; i < 3; ++i)
        ServerFeaturesCache::whenKnown(server.address(), d, &context, [&](const ServerFeatures &f) { heard.append(f); });
    // A fourth asker whose context is destroyed at once; its callback must never run.
    ServerFeaturesCache::whenKnown(server.address(), d, gone.get(), [&](const ServerFeatures &) { goneHeard = true; });
    gone.reset();
    // The three live askers each hear the answer once.
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 3, 15000);
    QCOMPARE(heard[0].quickConnect, quickConnect);
    QCOMPARE(heard[0].product, dialect == Dialect::Emby ? ServerFeatures::Product::Emby : ServerFeatures::Product::Jellyfin);
    // The four askings cost one request.
    QCOMPARE(server.requests().size(), 1);
    const auto r = server.requests().first();
    QCOMPARE(r.path, server.prefix() + u"/System/Info/Public"_s);
    // The public information is asked for without any authorization header.
    QVERIFY(!r.hasHeader("Authorization") && !r.hasHeader("X-Emby-Token"));

    // The same address with a trailing slash is the same server: the answer is delivered without a
    // request.
    ServerFeaturesCache::whenKnown(server.address() + u"/"_s, d, &context, [&](const ServerFeatures &f) { heard.append(f); });
    QVERIFY(ServerFeaturesCache::known(server.address()));
    QTRY_COMPARE(heard.size(), 4);
    // Still the one request from before.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!goneHeard);
}

void MediaServerLogicTest::marksAndNextUp_data()
{
    browse_data();
}

// Watched marks in each dialect's form, the unwatched counts of series they change, the
// next-up row without what the resume row holds, and the episode after another across seasons.
void MediaServerLogicTest::marksAndNextUp()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(4);
    QVERIFY(server.start());
    const MediaServerApi api(signedIn(server));
    const bool emby = dialect == Dialect::Emby;
    const QString user = server.userId();
    QObject context;

    // Marks three episodes watched, one at a time, checking each request.
    for (const QString &name : {u"Opening"_s, u"Second"_s, u"Secrets"_s}) {
        const QString id = server.idOf(name);
        Answer<bool> mark;
        api.setPlayed(id, true, &context, mark.handler());
        QTRY_VERIFY_WITH_TIMEOUT(mark.done, 15000);
        QVERIFY2(mark.outcome.ok(), qPrintable(mark.outcome.reason));
        const auto r = server.requests().last();
        QCOMPARE(r.method, QByteArray("POST"));
        // Emby marks under the user's path; Jellyfin uses UserPlayedItems with the user in the
        // query.
        QCOMPARE(r.path, emby ? u"/emby/Users/%1/PlayedItems/%2"_s.arg(user, id) : u"/UserPlayedItems/"_s + id);
        QCOMPARE(r.rawQuery, emby ? QString() : u"userId="_s + user);
        QCOMPARE(r.status, 200);
        // The server's entry records the mark.
        QVERIFY(server.entry(id)->played);
    }

    Answer<MediaItemReader::Page> shows;
    api.tabPage({.id = server.libraryId(u"Shows"_s), .type = u"tvshows"_s}, 1, MediaServerApi::SortOrder::ByName,
                &context, shows.handler());
    QTRY_VERIFY_WITH_TIMEOUT(shows.done, 15000);
    QStringList marks;
    for (const Item &i : shows.value.items)
        marks << *i.name + u' ' + QString::number(i.unplayedCount) + (i.played ? u"+"_s : u"-"_s);
    // Unwatched episode counts per series after the marks; none of the series is fully watched.
    QCOMPARE(marks, (QStringList{u"Bluey 1-"_s, u"Dark 1-"_s, u"Lost 5-"_s}));

    // Pilot (after Second) is half watched: the resume row has it, so next up keeps Lies alone.
    Answer<MediaItemReader::Page> next;
    api.nextUp(&context, next.handler());
    QTRY_VERIFY_WITH_TIMEOUT(next.done, 15000);
    QVERIFY2(next.outcome.ok(), qPrintable(next.outcome.reason));
    QCOMPARE(next.value.items.size(), 1);
    QCOMPARE(next.value.items[0].id, server.idOf(u"Lies"_s));
    const auto nextUp = server.requests(u"/Shows/NextUp"_s);
    QCOMPARE(nextUp.size(), 1);
    QCOMPARE(nextUp[0].path, server.prefix() + u"/Shows/NextUp"_s);
    QCOMPARE(nextUp[0].queryValue(emby ? u"UserId"_s : u"userId"_s), user);
    QCOMPARE(nextUp[0].queryValue(u"Limit"_s), u"24"_s);
    // Next up also asked for the resume row once, to leave out what it holds.
    QCOMPARE(server.requests(u"/Resume"_s).size(), 1);
    // With Pilot's position cleared it leaves the resume row, so next up now holds two entries.
    server.entry(server.idOf(u"Pilot"_s))->positionTicks = 0;
    Answer<MediaItemReader::Page> again;
    api.nextUp(&context, again.handler());
    QTRY_VERIFY_WITH_TIMEOUT(again.done, 15000);
    QCOMPARE(again.value.items.size(), 2);

    Answer<bool> unmark;
    api.setPlayed(server.idOf(u"Opening"_s), false, &context, unmark.handler());
    QTRY_VERIFY_WITH_TIMEOUT(unmark.done, 15000);
    // Clearing a mark uses DELETE on the same address.
    QCOMPARE(server.requests().last().method, QByteArray("DELETE"));
    QVERIFY(!server.entry(server.idOf(u"Opening"_s))->played);

    const QString lost = server.idOf(u"Lost"_s);
    // Pairs of an episode and the one expected after it. Seventh has none, which reads as an empty
    // name.
    const QList<std::pair<QString, QString>> steps{{u"Fourth"_s, u"Fifth"_s}, {u"Second"_s, u"Pilot"_s},
                                                   {u"Seventh"_s, QString()}};
    for (const auto &[from, to] : steps) {
        Answer<std::optional<Item>> after;
        api.nextEpisode(lost, server.idOf(from), &context, after.handler());
        QTRY_VERIFY_WITH_TIMEOUT(after.done, 15000);
        QVERIFY(after.outcome.ok());
        QCOMPARE(after.value ? after.value->name.value_or(QString()) : QString(), to);
        // Each asking starts the listing at the given episode.
        QCOMPARE(server.requests().last().queryValue(u"StartItemId"_s), server.idOf(from));
    }
    QCOMPARE(server.undeclared(), QStringList());
}

// Quick Connect against the server: the sign-in header without a token on each step, the
// code, a poll before and after the approval, and the exchange giving the record a password
// sign-in gives (another token); an expired secret and a server with it switched off.
void MediaServerLogicTest::quickConnect()
{
    LoopbackMediaServer server(Dialect::Jellyfin);
    server.populate(2);
    QVERIFY(server.start());
    NetworkFolder f = form(server);
    // A password sign-in first, for the record the Quick Connect exchange must reproduce.
    const NetworkFolder byPassword = signedIn(server);
    // Quick Connect needs neither user name nor password.
    f.userName = QString();
    f.password = QString();
    // Clears the log, so the checks below see only Quick Connect requests.
    server.clearRequests();
    QObject context;

    Answer<bool> enabled;
    MediaServerApi::quickConnectEnabled(f, &context, enabled.handler());
    QTRY_VERIFY_WITH_TIMEOUT(enabled.done, 15000);
    QVERIFY(enabled.value);
    Answer<MediaServerApi::QuickConnect> started;
    MediaServerApi::quickConnectInitiate(f, client, &context, started.handler());
    QTRY_VERIFY_WITH_TIMEOUT(started.done, 15000);
    QVERIFY2(started.outcome.ok(), qPrintable(started.outcome.reason));
    // A six-digit code that does not start with 0.
    QVERIFY(QRegularExpression(u"^[1-9][0-9]{5}$"_s).match(started.value.code).hasMatch());
    QCOMPARE(started.value.code, server.quickConnectCode());
    // Polls once with the secret and returns the whole answer; the wait sits in an inner lambda
    // because QTRY cannot return an Answer.
    const auto poll = [&] {
        Answer<MediaServerApi::QuickConnect> state;
        MediaServerApi::quickConnectPoll(f, client, started.value.secret, &context, state.handler());
        [&] { QTRY_VERIFY_WITH_TIMEOUT(state.done, 15000); }();
        return state;
    };
    QVERIFY(poll().outcome.ok());
    // Before approval the poll succeeds but is not yet authenticated.
    QVERIFY(!poll().value.authenticated);
    Answer<NetworkFolder> early;
    MediaServerApi::quickConnectSignIn(f, client, started.value.secret, &context, early.handler());
    QTRY_VERIFY_WITH_TIMEOUT(early.done, 15000);
    // Exchanging the secret before approval gets a 404.
    QCOMPARE(early.outcome.status, 404);

    QVERIFY(server.approveQuickConnect(started.value.code));
    QVERIFY(poll().value.authenticated);
    Answer<NetworkFolder> record;
    MediaServerApi::quickConnectSignIn(f, client, started.value.secret, &context, record.handler());
    QTRY_VERIFY_WITH_TIMEOUT(record.done, 15000);
    QVERIFY2(record.outcome.ok(), qPrintable(record.outcome.reason));
    // The exchange yields a token the server issued.
    QVERIFY(server.tokens().contains(*record.value.token));
    // The record equals the password sign-in's in every member except the new token and the stored
    // authorization built from it.
    NetworkFolder expected = byPassword;
    expected.token = record.value.token;
    expected.auth = MediaServerDialects::storedAuthorization(MediaServerDialect::Jellyfin, client, server.userId(),
                                                             *record.value.token);
    QCOMPARE(record.value, expected);

    const QByteArray header = MediaServerDialects::signInAuthorization(MediaServerDialect::Jellyfin, client);
    for (const auto &r : server.requests()) {
        // Only Quick Connect paths were asked since the log was cleared.
        QVERIFY2(r.path.startsWith(u"/QuickConnect/"_s) || r.path == u"/Users/AuthenticateWithQuickConnect"_s,
                 qPrintable(r.path));
        // The Enabled query goes without Authorization; every other step sends the sign-in header,
        // which carries no token.
        QCOMPARE(r.header("Authorization"), r.path.endsWith(u"/Enabled"_s) ? QByteArray() : header);
    }
    QCOMPARE(server.requests(u"/Initiate"_s).first().method, QByteArray("POST"));
    // The exchange body holds the secret alone.
    QCOMPARE(server.requests(u"/AuthenticateWithQuickConnect"_s).last().body,
             QByteArray("{\"Secret\":\"") + started.value.secret.toLatin1() + "\"}");
    QCOMPARE(server.undeclared(), QStringList());

    server.expireQuickConnect();
    // An expired secret is recognised from the poll's outcome.
    QVERIFY(MediaServerApi::isExpired(poll().outcome));
    server.setQuickConnectEnabled(false);
    Answer<bool> off;
    MediaServerApi::quickConnectEnabled(f, &context, off.handler());
    QTRY_VERIFY_WITH_TIMEOUT(off.done, 15000);
    // A server with Quick Connect off still answers; the answer is false, not a failure.
    QVERIFY(off.outcome.ok());
    QVERIFY(!off.value);
}

// Starts the test without widgets, as nothing here opens a window.
TARVIX_TEST_GUILESS_MAIN(MediaServerLogicTest)
#include "test_media_server_logic.moc"
