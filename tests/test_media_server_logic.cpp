#include "core/MediaItemReader.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerDialect.h"
#include "core/MediaServerForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MediaServerForm::Problem)

namespace {

QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return doc.object();
}

// An item's shown fields in one line, absent as "-".
QString line(const Item &i)
{
    auto t = [](const std::optional<QString> &s) { return s ? *s : u"-"_s; };
    return QStringList{t(i.id), t(i.type), t(i.name), t(i.image), t(i.backImage), t(i.year)}.join(u'|');
}

} // namespace

// The window-free half of the media-server client: the sign-in form's checks, the requests of
// both dialects, and the replies made into records.
class MediaServerLogicTest final : public QObject {
    Q_OBJECT

private slots:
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
};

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
    const QString http = u"http://"_s;
    QTest::addRow("one slash removed") << http << u"Home"_s << u"10.0.0.5:8096/"_s << u"al"_s << u"pw"_s
                                       << P::None << u"http://10.0.0.5:8096"_s << u"Home"_s;
    QTest::addRow("https typed, http chosen") << http << u""_s << u" https://10.0.0.5:8920 "_s << u"al"_s << u"pw"_s
                                              << P::None << u"https://10.0.0.5:8920"_s << u"https://10.0.0.5:8920"_s;
    QTest::addRow("only one of two slashes") << http << u"n"_s << u"10.0.0.5:8096//"_s << u"al"_s << u"pw"_s
                                             << P::None << u"http://10.0.0.5:8096/"_s << u"n"_s;
    QTest::addRow("https chosen") << u"https://"_s << u"n"_s << u"media.example.org"_s << u"al"_s << u"pw"_s
                                  << P::None << u"https://media.example.org"_s << u"n"_s;
    QTest::addRow("upper-case scheme kept") << http << u"n"_s << u"HTTP://Host:8096"_s << u"al"_s << u"pw"_s
                                            << P::None << u"HTTP://Host:8096"_s << u"n"_s;
    // A host whose name holds "http" still gets its scheme: sent as typed it could not be reached.
    QTest::addRow("host holding http") << http << u""_s << u"myhttpbox:8096"_s << u"al"_s << u"pw"_s
                                       << P::None << u"http://myhttpbox:8096"_s << u"http://myhttpbox:8096"_s;
    QTest::addRow("base path kept") << http << u"n"_s << u"host/jellyfin/"_s << u"al"_s << u"pw"_s
                                    << P::None << u"http://host/jellyfin"_s << u"n"_s;
    QTest::addRow("empty address") << http << u"n"_s << u"   "_s << u""_s << u""_s << P::UrlEmpty << u""_s << u""_s;
    QTest::addRow("empty user") << http << u"n"_s << u"h"_s << u"  "_s << u"pw"_s << P::UserNameEmpty << u""_s << u""_s;
    QTest::addRow("password of spaces") << http << u"n"_s << u"h"_s << u"al"_s << u"   "_s << P::PasswordEmpty
                                        << u""_s << u""_s;
}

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
    if (problem != MediaServerForm::Problem::None)
        return;
    QTEST(result.record.networkAddress.value_or(u"-"_s), "wantAddress");
    QTEST(result.record.name.value_or(u"-"_s), "wantName");
    QCOMPARE(result.record.userName, user.trimmed());
    QCOMPARE(result.record.password, password.trimmed());
    QCOMPARE(result.record.path, QString());
    QCOMPARE(result.record.protocol, u"Jellyfin"_s);
    QVERIFY(!result.record.auth && !result.record.token && !result.record.userID && !result.record.type);
}

void MediaServerLogicTest::gridPage_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("total");
    QTest::addRow("no Items") << u"{}"_s << QStringList() << 0 << -1;
    QTest::addRow("movie, series, year absent or null")
        << uR"({"Items":[{"Id":"1","Name":"Alien","Type":"Movie","ProductionYear":1979,"ImageTags":{"Primary":"t1"}},
                         {"Id":"2","Name":"Dark","Type":"Series","ProductionYear":null,"ImageTags":{}},
                         {"Id":"3","Type":"Movie"}],"TotalRecordCount":3})"_s
        << QStringList{u"1|Movie|Alien|t1||1979"_s, u"2|Series|Dark|-||"_s, u"3|Movie|-|-||"_s} << 3 << 3;
    QTest::addRow("episode stands for its series, others skipped")
        << uR"({"Items":[{"Id":"e","Name":"Pilot","Type":"Episode","SeriesId":"s","SeriesName":"Lost",
                          "SeriesPrimaryImageTag":"st","ImageTags":{"Primary":"et"},"ProductionYear":2004},
                         {"Id":"b","Name":"Box","Type":"BoxSet"},{"Id":"m","Type":"MusicAlbum"},"junk",7],
                "TotalRecordCount":"many"})"_s
        << QStringList{u"s|Episode|Lost|st||2004"_s} << 5 << -1;
    QTest::addRow("wrong member types read as absent")
        << uR"({"Items":[{"Id":5,"Name":["x"],"Type":"Movie","ProductionYear":"1999","ImageTags":[]}]})"_s
        << QStringList{u"-|Movie|-|-||"_s} << 1 << -1;
    QTest::addRow("Items not a list") << uR"({"Items":{"Id":"1"}})"_s << QStringList() << 0 << -1;
}

void MediaServerLogicTest::gridPage()
{
    QFETCH(QString, reply);
    const MediaItemReader::Page page = MediaItemReader::gridPage(json(reply.toUtf8().constData()));
    QStringList lines;
    for (const Item &i : page.items)
        lines << line(i);
    QTEST(lines, "lines");
    QTEST(page.entries, "entries");
    QTEST(page.total, "total");
}

// The resume row keeps every entry; an episode is named after its series, its own name in
// place of the year, and absent series members give "".
void MediaServerLogicTest::resumeList()
{
    const auto page = MediaItemReader::resumeList(json(R"({"Items":[
        {"Id":"e3","Name":"Pilot","Type":"Episode","SeriesId":"s","SeriesName":"Lost","SeasonName":"Season 1",
         "SeasonId":null,"IndexNumber":3,"ImageTags":{"Primary":"p"},"BackdropImageTags":["b1","b2"],
         "UserData":{"PlaybackPositionTicks":5000000001,"PlayedPercentage":33.5,"IsFavorite":false}},
        {"Id":"m","Name":"Heat","Type":"Movie","ProductionYear":1995,"BackdropImageTags":[],
         "UserData":{"PlaybackPositionTicks":10,"PlayedPercentage":250}},
        {"Id":"x","Type":"Video"}]})"));
    QCOMPARE(page.items.size(), 3);
    const Item &e = page.items[0];
    QCOMPARE(line(e), u"e3|Episode|Lost|p|b1|Pilot"_s);
    QCOMPARE(e.seriesName, u"Lost"_s);
    QCOMPARE(e.seasonName, u"Season 1"_s);
    QCOMPARE(e.seasonId, QString());
    QCOMPARE(e.indexNumber, 3);
    QCOMPARE(e.playbackPositionTicks, 5000000001);
    QCOMPARE(e.playedFraction, 0.335);
    const Item &m = page.items[1];
    QCOMPARE(line(m), u"m|Movie|Heat|-||1995"_s);
    QCOMPARE(m.seriesId, QString());
    QCOMPARE(m.indexNumber, 0);
    QCOMPARE(m.playedFraction, 1.0);
    QCOMPARE(line(page.items[2]), u"x|Video|-|-||"_s);
    QCOMPARE(page.items[2].playbackPositionTicks, 0);
}

void MediaServerLogicTest::details_data()
{
    QTest::addColumn<QString>("people");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("director");
    QTest::addColumn<QString>("actors");
    auto person = [](const QString &name, const QString &type, bool picture = true) {
        return uR"({"Id":"id-%1","Name":"%1","Type":"%2"%3})"_s.arg(name, type,
                                                                   picture ? u",\"PrimaryImageTag\":\"t\""_s : QString());
    };
    QStringList ten;
    for (int i = 0; i < 8; ++i)
        ten << person(u"A%1"_s.arg(i), i == 0 ? u"Writer"_s : u"Producer"_s);
    ten << person(u"D1"_s, u"Director"_s) << person(u"D2"_s, u"Director"_s);
    QTest::addRow("ten persons, director among the last two") << ten.join(u',') << 8 << u"D1"_s << u""_s;
    QTest::addRow("three actors, the first two kept")
        << QStringList{person(u"X"_s, u"Actor"_s), person(u"Y"_s, u"Actor"_s), person(u"Z"_s, u"Actor"_s)}.join(u',')
        << 3 << u""_s << u"X,Y"_s;
    // A person without a picture is still named: the page shows the placeholder avatar.
    QTest::addRow("without pictures")
        << QStringList{person(u"Dir"_s, u"Director"_s, false), person(u"Act"_s, u"Actor"_s, false)}.join(u',') << 2
        << u"Dir"_s << u"Act"_s;
    QTest::addRow("without name or type skipped")
        << QStringList{uR"({"Name":"N"})"_s, uR"({"Type":"Actor","Name":null})"_s, person(u"Ok"_s, u"Actor"_s), u"3"_s}
               .join(u',')
        << 1 << u""_s << u"Ok"_s;
}

void MediaServerLogicTest::details()
{
    QFETCH(QString, people);
    const QString reply = uR"({"Overview":"Space.","ProductionLocations":["US","GB"],"Genres":["Sci-Fi",3,"Horror"],
        "People":[%1],"UserData":{"PlaybackPositionTicks":42,"IsFavorite":true},
        "MediaSources":[{"Id":"ms1","MediaStreams":[{"Type":"Subtitle","IsExternal":true,"Index":3,
            "DisplayTitle":"Chinese","Codec":"subrip"},{"Type":"Subtitle","IsExternal":false,"Index":2},
            {"Type":"Audio","Index":1}]},{"Id":"ms2"}]})"_s.arg(people);
    const QJsonObject object = json(reply.toUtf8().constData());
    Item item;
    item.id = u"m"_s;
    MediaItemReader::readDetails(object, item);
    QTEST(int(item.people.size()), "kept");
    QTEST(item.director.value_or(QString()), "director");
    QTEST(item.actors.value_or(QString()), "actors");
    QCOMPARE(item.intro, u"Space."_s);
    QCOMPARE(item.area, u"US,GB"_s);
    QCOMPARE(item.genres, u"Sci-Fi,Horror"_s);
    QCOMPARE(item.mediaSourceId, u"ms1"_s);
    QCOMPARE(item.playbackPositionTicks, 42);
    QVERIFY(MediaItemReader::isFavorite(object));
    const auto source = MediaItemReader::firstMediaSource(object);
    QVERIFY(source);
    QCOMPARE(source->externalSubtitles.size(), 1);
    QCOMPARE(source->externalSubtitles[0].index, 3);
    QCOMPARE(source->externalSubtitles[0].codec, u"subrip"_s);
    if (!item.people.isEmpty() && item.people[0].name == u"Dir"_s)
        QCOMPARE(item.people[0].primaryImageTag, QString());

    Item bare;
    MediaItemReader::readDetails(json("{}"), bare);
    QCOMPARE(bare.area, QString());
    QCOMPARE(bare.genres, QString());
    QCOMPARE(bare.mediaSourceId, QString());
    QVERIFY(!bare.intro);
}

void MediaServerLogicTest::homeTabs_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("first");
    QTest::addRow("libraries in server order, music left out")
        << uR"({"Items":[{"Id":"tv","Name":"Shows","CollectionType":"tvshows"},
                         {"Id":"mu","Name":"Music","CollectionType":"music"},
                         {"Id":"mv","Name":"Films","CollectionType":"movies"},
                         {"Id":"mx","Name":"Mixed"}]})"_s
        << QStringList{u"favorite|favorite|Favorites"_s, u"resume|resume|Resume"_s, u"tv|tvshows|Shows"_s,
                       u"mv|movies|Films"_s}
        << 2;
    QTest::addRow("only music: the pseudo-tabs") << uR"({"Items":[{"Id":"mu","CollectionType":"music"}]})"_s
                                                 << QStringList{u"favorite|favorite|Favorites"_s, u"resume|resume|Resume"_s}
                                                 << 0;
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
    QTEST(MediaItemReader::firstTab(tabs.size()), "first");
}

void MediaServerLogicTest::startPosition_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<qint64>("ms");
    QTest::addRow("none at 0") << qint64(0) << qint64(-1);
    QTest::addRow("none below 0") << qint64(-5) << qint64(-1);
    QTest::addRow("one tick is 1 ms") << qint64(1) << qint64(1);
    QTest::addRow("exact") << qint64(50000000) << qint64(5000);
    QTest::addRow("rounded up") << qint64(50000001) << qint64(5001);
    QTest::addRow("largest") << std::numeric_limits<qint64>::max() << qint64(922337203685478);
}

void MediaServerLogicTest::startPosition()
{
    QFETCH(qint64, ticks);
    QTEST(MediaItemReader::startPositionMs(ticks).value_or(-1), "ms");
}

QTEST_GUILESS_MAIN(MediaServerLogicTest)
#include "test_media_server_logic.moc"
