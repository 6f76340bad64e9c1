/*
 * Exercises the playlist parser, the stored JSON forms of groups and sources, the file and network
 * reading checks, the XMLTV guide reader and the catch-up address builder, and runs the
 * command-line tool as a child process for each of these areas. Each *_data slot fills a table of
 * named rows that QtTest feeds one by one to the slot of the same name without the suffix. The
 * helpers in the anonymous namespace build inputs and readable results: summary flattens parsed
 * groups into one comparable string, gzipped, programme and guideOf generate guide bytes, and
 * ZoneScope pins the process time zone for cases that format local times. Guide and catch-up cases
 * share fixed instants, so every expected title and address follows from the same arithmetic on
 * those seconds.
 */
#include "core/CatchupAddress.h"
#include "core/GuideLoader.h"
#include "core/PlaylistFile.h"
#include "core/PlaylistGuideTags.h"
#include "core/PlaylistParser.h"
#include "core/XmltvGuide.h"
#include "models/ChannelList.h"
#include "models/MyChannelList.h"
#include "support/LoopbackHttpServer.h"
#include "tool/HttpClient.h"
#include "tool/Sealing.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

#include <sys/stat.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// "Group{name=url,url;name=url} / Group{…}", checking on the way that every channel carries
// the name of the group holding it and that no group is empty.
QString summary(const QList<ChannelList> &groups)
{
    // Groups are walked in parser order; the first empty group or misfiled channel replaces the
    // whole summary with a marker string, so QCOMPARE shows that case plainly instead of a near
    // match.
    QStringList out;
    for (const ChannelList &g : groups) {
        if (g.channels.isEmpty())
            return u"<empty group %1>"_s.arg(g.name);
        QStringList channels;
        for (const Channel &c : g.channels) {
            // A channel's own group field must equal the name of the list holding it; a channel A
            // filed as "X" inside group "Y" gives "<channel A names group X>".
            if (c.group != g.name)
                return u"<channel %1 names group %2>"_s.arg(c.name, c.group);
            // Addresses are joined with plain commas, so an address holding a comma prints the
            // same as two addresses, as in the row expecting "A=u?a=1,2,u2".
            channels.append(c.name + u'=' + c.urls.join(u','));
        }
        out.append(g.name + u'{' + channels.join(u';') + u'}');
    }
    // An empty group list gives an empty string, which the rows use as the expected value for
    // input that yields no channel.
    return out.join(u" / "_s);
}

// false selects the English default group, which the rows expect as "Undefined Group"; true gives
// the Chinese name checked in defaultGroupFollowsLanguage.
QString english() { return PlaylistParser::defaultGroupName(false); }

QByteArray gzipped(const QByteArray &data)
{
    z_stream zip{};
    // Window bits of 16 + MAX_WBITS ask zlib for a gzip header and trailer rather than a zlib
    // stream, the framing of a downloaded .gz guide.
    deflateInit2(&zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is called after deflateInit2 so the bound includes the gzip framing; with that
    // much room a single deflate call with Z_FINISH can complete the stream.
    QByteArray out(int(deflateBound(&zip, uLong(data.size()))), Qt::Uninitialized);
    zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zip.avail_in = uInt(data.size());
    zip.next_out = reinterpret_cast<Bytef *>(out.data());
    zip.avail_out = uInt(out.size());
    deflate(&zip, Z_FINISH);
    // total_out is the count actually written, trimming the unused tail of the bound-sized buffer.
    out.resize(qsizetype(zip.total_out));
    deflateEnd(&zip);
    return out;
}

qint64 utc(const char *text)
{
    // The texts passed in end in "Z", so the result is UTC seconds whatever the system zone.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch();
}

// A guide of three channels around 2026-12-17: times in three zones, an open end, a title in
// Chinese, a channel known only from its programmes, and one programme long past.
const QByteArray kGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tv SYSTEM "xmltv.dtd">
<tv generator-info-name="test">
 <channel id="cctv1.cn"><display-name lang="zh">CCTV-1 综合</display-name><display-name>CCTV1</display-name></channel>
 <channel id="BBC.uk"><display-name>BBC One</display-name><icon src="x.png"/></channel>
 <programme start="20261210080000 +0800" stop="20261210090000 +0800" channel="cctv1.cn"><title>Long past</title></programme>
 <programme start="20261217080000 +0800" stop="20261217090000 +0800" channel="cctv1.cn"><title lang="zh">朝闻天下</title><desc>news</desc></programme>
 <programme start="20261217090000 +0800" stop="20261217100000 +0800" channel="cctv1.cn"><title>Morning</title></programme>
 <programme start="20261217000000" stop="20261217013000" channel="BBC.uk"><title>News</title></programme>
 <programme start="20261216203000 -0500" channel="BBC.uk"><title>Late &amp; Later</title></programme>
 <programme start="20261217063000 -0500" stop="20261217073000 -0500" channel="BBC.uk"><title>Breakfast</title></programme>
 <programme start="20261217000000 +0000" stop="20261217020000 +0000" channel="radio.only"><title>Radio</title></programme>
</tv>
)";

// One programme of a generated guide, times as UTC seconds.
QByteArray programme(const QByteArray &channel, qint64 start, qint64 stop, const QByteArray &title)
{
    // Stamps carry no zone suffix, which the guide reader takes as UTC (the "no zone is UTC" row
    // of guideTimes), so start and stop come back as the seconds passed in.
    const auto stamp = [](qint64 t) {
        return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(u"yyyyMMddhhmmss"_s).toLatin1();
    };
    // Channel and title are pasted in unescaped, which lets callers place markup or entity
    // references such as "<!---->" or "&l9;" inside a title on purpose.
    return "<programme start=\"" + stamp(start) + "\" stop=\"" + stamp(stop) + "\" channel=\"" + channel + "\"><title>"
        + title + "</title></programme>\n";
}

// The system's time zone for one scope (POSIX form: "XST-2" is two hours east of UTC).
class ZoneScope final {
public:
    // qgetenv gives an empty array both for an unset TZ and for an empty one, so m_had records
    // which of the two to put back.
    explicit ZoneScope(const QByteArray &zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library re-read TZ now; local-time conversions in this process then
        // follow the new zone.
        tzset();
    }
    ~ZoneScope()
    {
        // Puts back exactly the earlier state, set or unset, and tzset below applies it so later
        // tests see the original zone.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // The TZ value before this scope; it is used only when m_had is true.
    QByteArray m_old;
    bool m_had;
};

// The common programme of the catch-up cases: 2024-06-15 12:00 UTC for 45 minutes, watched at
// 14:30 UTC.
constexpr qint64 kStart = 1718452800;
// 2700 seconds is the programme's 45 minutes, the {duration} value expected in the catch-up rows.
constexpr qint64 kStop = kStart + 2700;
// kNow is kStart + 9000, two and a half hours after the start; 9000 is the relative offset in the
// "timeshift_rel-9000" rows.
constexpr qint64 kNow = 1718461800;

// A guide of the given programmes, with one channel.
QByteArray guideOf(const QByteArray &programmes)
{
    // Only channel "a" is declared, so every generated programme uses that id; the programmes are
    // inserted between the channel and the closing tag as given.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n<channel id=\"a\"><display-name>A</display-name></channel>\n"
        + programmes + "</tv>\n";
}

} // namespace

// Playlist parsing, the stored JSON forms, file checks and the command-line tool.
class PlaylistParserTest final : public QObject {
    Q_OBJECT

private slots:
    // Each *_data slot only fills a row table; QtTest then calls the matching slot once per row,
    // where QFETCH reads that row's columns by name and type.
    void parse_data();
    void parse();
    void defaultGroupFollowsLanguage();
    void storedTextKeepsKeyOrder();
    void storedTextRoundTrips();
    void readGroupObject_data();
    void readGroupObject();
    void sourceListForm();
    void checkNewFile_data();
    void checkNewFile();
    void sizeLimitOnDisk();
    void readSavedFile();
    void filesThatNeverEnd();
    void urlListIsBounded();
    void commandLineTool();
    void guideTimes_data();
    void guideTimes();
    void guideKeepsItsWindow();
    void guideLimits_data();
    void guideLimits();
    void guideRepairsDamage_data();
    void guideRepairsDamage();
    void guideKeepsABoundedShare();
    void guideMatching_data();
    void guideMatching();
    void guideTagsOfAList();
    void guideTool();
    void catchup_data();
    void catchup();
    void catchupTool();
};

void PlaylistParserTest::parse_data()
{
    QTest::addColumn<QString>("text");
    // An empty expected string means the parser found no channel at all.
    QTest::addColumn<QString>("expected");

    // Reused below: the CRLF copy and the sealed rows must give the same summary as this plain
    // M3U, so they stay tied to one source text.
    const QString news = u"#EXTM3U\n#EXTINF:-1 tvg-id=\"1\" group-title=\"News\",Channel One (HD)\n"
                         "http://a/1\n"_s;
    // The name is cut at "(" and the trailing space trimmed; tvg-id plays no part in the summary.
    QTest::addRow("m3u: header, group-title, name cut at (")
        << news << u"News{Channel One=http://a/1}"_s;
    QString crlf = news;
    // Every LF becomes CRLF, the last one included, so a kept CR would show up in the name or the
    // address.
    crlf.replace(u"\n"_s, u"\r\n"_s);
    QTest::addRow("m3u: CRLF reads like LF") << crlf << u"News{Channel One=http://a/1}"_s;
    // The second A joins the first instead of making a new channel; groups keep first-seen order,
    // so G comes before the default group that B opened later.
    QTest::addRow("m3u: repeated entry merges addresses in line order")
        << u"#EXTINF:-1 group-title=\"G\",A\nhttp://1\n#EXTINF:-1,B\nhttp://b\n"
           "#EXTINF:-1 group-title=\"G\",A\nhttp://2\n"_s
        << u"G{A=http://1,http://2} / Undefined Group{B=http://b}"_s;
    // Entries merge only within one group: the same name under two group-titles stays two
    // channels.
    QTest::addRow("m3u: same name in two groups stays two channels")
        << u"#EXTINF:-1 group-title=\"X\",A\nhttp://1\n#EXTINF:-1 group-title=\"Y\",A\nhttp://2\n"_s
        << u"X{A=http://1} / Y{A=http://2}"_s;
    // Group "a-b" with name "c" and group "a" with name "b-c" would read alike if joined by a
    // dash, yet they stay two separate groups.
    QTest::addRow("m3u: group and name joined by a dash are not confused")
        << u"#EXTINF:-1 group-title=\"a-b\",c\nhttp://1\n#EXTINF:-1 group-title=\"a\",b-c\nhttp://2\n"_s
        << u"a-b{c=http://1} / a{b-c=http://2}"_s;
    // group-title is kept untrimmed, and the tvg-logo attribute after it does not leak into the
    // name.
    QTest::addRow("m3u: group-title kept as written, spaces included")
        << u"#EXTINF:-1 group-title=\" Sport \" tvg-logo=\"x\",A\nhttp://1\n"_s
        << u" Sport {A=http://1}"_s;
    // tvg-name holds a comma inside quotes, so the name is taken after the last comma of the line;
    // then "#", "[" and "(" cut it, so "Two [FHD]" gives "Two" and "Three [a] (b)" gives "Three".
    QTest::addRow("m3u: name is the text after the last comma, cut at # ( [")
        << u"#EXTINF:-1 tvg-name=\"x,y\",One#2\nhttp://1\n#EXTINF:-1,Two [FHD]\nhttp://2\n"
           "#EXTINF:-1,Three [a] (b)\nhttp://3\n"_s
        << u"Undefined Group{One=http://1;Two=http://2;Three=http://3}"_s;
    // The ideographic space before the name, the no-break space after it and the em space after
    // the address are trimmed, while the tab inside group-title and the quotes in the name stay;
    // both entries then merge into one channel.
    QTest::addRow("m3u: wide and no-break spaces trimmed; quotes, tabs, commas kept")
        << u"#EXTINF:-1 group-title=\"新闻\t台\",\u3000CCTV \"1\"\u00a0\nhttp://a/1?x=1,2\u2003\n"
           "#EXTINF:-1 group-title=\"新闻\t台\",CCTV \"1\"\nhttp://b\n"_s
        << u"新闻\t台{CCTV \"1\"=http://a/1?x=1,2,http://b}"_s;
    // Spaces and tabs around the address are dropped.
    QTest::addRow("m3u: address trimmed")
        << u"#EXTINF:-1,A\n   http://1  \t\n"_s << u"Undefined Group{A=http://1}"_s;
    // The address must be the very next line that is not an option line: A meets an empty line and
    // B a line of spaces, so both are dropped and neither takes an address from a later entry.
    QTest::addRow("m3u: entry followed by an empty line or spaces is skipped")
        << u"#EXTINF:-1,A\n\nhttp://x\n#EXTINF:-1,B\n   \n#EXTINF:-1,C\nhttp://c\n"_s
        << u"Undefined Group{C=http://c}"_s;
    // A line with no comma, or a name made only of a bracketed part, leaves an empty name, and the
    // entry is dropped with its address.
    QTest::addRow("m3u: entry without a name is skipped")
        << u"#EXTINF:-1 group-title=\"G\"\nhttp://1\n#EXTINF:-1,(x)\nhttp://2\n"_s << QString();
    // An #EXTINF on the last line has no address and is dropped without losing A.
    QTest::addRow("m3u: entry as the last line keeps the channels before it")
        << u"#EXTINF:-1,A\nhttp://1\n#EXTINF:-1,B"_s << u"Undefined Group{A=http://1}"_s;
    QTest::addRow("m3u: entry and options as the last lines keep the channels before it")
        << u"#EXTINF:-1,A\nhttp://1\n#EXTINF:-1,B\n#EXTVLCOPT:x=y"_s
        << u"Undefined Group{A=http://1}"_s;
    // The three option lines, one of them indented, are passed over while looking for A's address,
    // and the #EXTGRP line does not move A out of group G.
    QTest::addRow("m3u: option lines between entry and address are stepped over")
        << u"#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\n#EXTVLCOPT:http-user-agent=Foo/1.0\n"
           "  #KODIPROP:inputstream=adaptive\n#EXTGRP:Other\nhttp://1\n"
           "#EXTINF:-1 group-title=\"G\",B\nhttp://2\n"_s
        << u"G{A=http://1;B=http://2}"_s;
    // An empty line ends the search even after option lines, so the address below it is not taken.
    QTest::addRow("m3u: empty line after options skips the entry")
        << u"#EXTINF:-1,A\n#EXTVLCOPT:x=y\n\nhttp://1\n"_s << QString();
    // A second #EXTINF before any address drops the first entry rather than giving both the same
    // address.
    QTest::addRow("m3u: entry followed by the next entry gets no address")
        << u"#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://b\n"_s << u"Undefined Group{B=http://b}"_s;
    // In M3U form any non-empty line not starting with "#" counts as an address; the "://" check
    // belongs only to the plain form below.
    QTest::addRow("m3u: address without :// is taken")
        << u"#EXTINF:-1,A\nudp@239.0.0.1\n"_s << u"Undefined Group{A=udp@239.0.0.1}"_s;

    // Plain form: two comma pieces are name,address and three are name,group,address, so
    // "Sports,ESPN,..." files Sports under group ESPN.
    QTest::addRow("plain: two pieces, then three pieces name,group,address")
        << u"CCTV1,http://x/1\nSports,ESPN,http://x/2\n"_s
        << u"Undefined Group{CCTV1=http://x/1} / ESPN{Sports=http://x/2}"_s;
    QTest::addRow("plain: CRLF reads like LF")
        << u"CCTV1,http://x/1\r\nSports,ESPN,http://x/2\r\n"_s
        << u"Undefined Group{CCTV1=http://x/1} / ESPN{Sports=http://x/2}"_s;
    // Each skipped line shows one rule: a single piece, four pieces, and a last piece without
    // "://" whether or not a group piece comes before it.
    QTest::addRow("plain: one piece, four pieces and no :// are skipped")
        << u"http://x/0\nA,B,C,http://x/4\nC,rtp-no-scheme\nD,G,udp@1\nE,http://x/ok\n"_s
        << u"Undefined Group{E=http://x/ok}"_s;
    // A line whose address piece is "#genre#" adds no channel, and it does not set a group for the
    // lines after it: CCTV1 lands in the default group.
    QTest::addRow("plain: category lines are skipped")
        << u"央视频道,#genre#\nCCTV1,http://x/1\n卫视,#genre#\n"_s
        << u"Undefined Group{CCTV1=http://x/1}"_s;
    // Pieces are trimmed and the name is cut at "[" or "(" before trimming, so "Movie (2)" becomes
    // "Movie" in group G.
    QTest::addRow("plain: name cut at [ and (, pieces trimmed")
        << u"CCTV-1[1080p],http://x/1\nMovie (2), G , http://x/2 \n"_s
        << u"Undefined Group{CCTV-1=http://x/1} / G{Movie=http://x/2}"_s;
    // "[x]" is cut to an empty name and dropped, while the two A lines merge their addresses in
    // line order.
    QTest::addRow("plain: repeated line merges, empty name skipped")
        << u"A,http://1\n[x],http://2\nA,http://3\n"_s << u"Undefined Group{A=http://1,http://3}"_s;
    // Text in neither form, and empty text, give no group at all.
    QTest::addRow("no channels at all") << u"just some words\n"_s << QString();
    QTest::addRow("empty text") << QString() << QString();

    // After the marker and its comma the value from aesEncode must be unsealed and parse exactly
    // like the plain text it came from.
    QTest::addRow("sealed m3u parses like the m3u")
        << u"#tm3ut#,"_s + aesEncode(news) << u"News{Channel One=http://a/1}"_s;
    // Text before the first marker is ignored, and a second marker ends the sealed value, so the
    // trailing "junk" is never read.
    QTest::addRow("sealed plain list after a prefix, ended by a second marker")
        << u"header#tm3ut#,"_s + aesEncode(u"A,http://1"_s) + u"#tm3ut#,junk"_s
        << u"Undefined Group{A=http://1}"_s;
    // A single line break after the sealed value is enough for nothing to be parsed.
    QTest::addRow("sealed value followed by a line break yields nothing")
        << u"#tm3ut#,"_s + aesEncode(news) + u"\n"_s << QString();
    // Once a marker is present an unreadable value gives no channel, even though the next line
    // would parse on its own as a plain entry.
    QTest::addRow("unreadable sealed value yields nothing")
        << u"#tm3ut#,not base64!\nA,http://1\n"_s << QString();
}

void PlaylistParserTest::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The copy shows that parsing leaves its input text as it was.
    const QString before = text;
    const auto groups = PlaylistParser::_getChannels(text, english());
    QCOMPARE(summary(groups), expected);
    QCOMPARE(text, before);
    // The JSON written straight from the bytes is the stored JSON of the same parse.
    QByteArray streamed;
    // writeJson works on raw UTF-8 bytes and hands out its output in pieces; joined, they must
    // equal toJson of the parsed groups, keeping both paths in step.
    PlaylistParser::writeJson(text.toUtf8(), english(), [&](QByteArrayView piece) { streamed.append(piece); });
    QCOMPARE(QString::fromUtf8(streamed), PlaylistParser::toJson(groups));
    // storedJson differs from toJson only for an empty result: an empty string where toJson writes
    // "[]".
    QCOMPARE(PlaylistParser::storedJson(text, english()), groups.isEmpty() ? QString() : PlaylistParser::toJson(groups));
}

// Lines naming no group land in the default group of the active language.
void PlaylistParserTest::defaultGroupFollowsLanguage()
{
    const QString m3u = u"#EXTINF:-1,A\nhttp://1\n"_s;
    const QString plain = u"A,http://1\n"_s;
    // Both list forms take whatever default name is passed in; the language is chosen by the
    // caller, not by the parser.
    for (const QString &text : {m3u, plain}) {
        QCOMPARE(summary(PlaylistParser::_getChannels(text, PlaylistParser::defaultGroupName(true))),
                 u"未分组{A=http://1}"_s);
        QCOMPARE(summary(PlaylistParser::_getChannels(text, PlaylistParser::defaultGroupName(false))),
                 u"Undefined Group{A=http://1}"_s);
    }
}

// The stored active list is compact, with "name","channels" and "name","group","urls" in order.
void PlaylistParserTest::storedTextKeepsKeyOrder()
{
    // The repeated entry merges into one channel whose addresses are stored as one comma-joined
    // string, and the quotes in its name are escaped by JSON.
    const auto groups = PlaylistParser::_getChannels(
        u"#EXTINF:-1 group-title=\"新闻\",A \"q\"\nhttp://1\n#EXTINF:-1 group-title=\"新闻\",A \"q\"\nhttp://2\n"_s,
        english());
    QCOMPARE(PlaylistParser::toJson(groups),
             uR"([{"name":"新闻","channels":[{"name":"A \"q\"","group":"新闻","urls":"http://1,http://2"}]}])"_s);
    // An empty group list still writes a JSON array, "[]", not an empty string.
    QCOMPARE(PlaylistParser::toJson({}), u"[]"_s);
}

// Reading the stored text gives back the parsed groups.
void PlaylistParserTest::storedTextRoundTrips()
{
    const QString text = u"#EXTM3U\n#EXTINF:-1 group-title=\"A\",One\nhttp://1\n#EXTINF:-1 group-title=\"B\",Two\n"
                         "http://2\n#EXTINF:-1 group-title=\"A\",Three\nhttp://3\n#EXTINF:-1 group-title=\"A\",One\n"
                         "rtmp://4\n#EXTINF:-1,Four\nhttp://5\n"_s;
    // Three groups in first-seen order: A, B and the default group for Four; One merges an http
    // and an rtmp address in line order.
    const auto groups = PlaylistParser::_getChannels(text, english());
    QCOMPARE(groups.size(), 3);
    // Reading back must split the comma-joined urls into the same address lists and keep group and
    // channel order.
    QCOMPARE(ChannelList::listFromJson(PlaylistParser::toJson(groups)), groups);
}

void PlaylistParserTest::readGroupObject_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::addRow("three addresses in order")
        << uR"({"name":"G","channels":[{"name":"A","group":"G","urls":"u1,u2,u3"}]})"_s
        << u"G{A=u1,u2,u3}"_s;
    // Splitting keeps empty pieces, so "u1,,u3" reads back as three addresses, the middle one
    // empty.
    QTest::addRow("empty piece between commas stays")
        << uR"({"name":"G","channels":[{"name":"A","group":"G","urls":"u1,,u3"}]})"_s
        << u"G{A=u1,,u3}"_s;
    // A channel whose urls is empty or absent is dropped, and an unknown key such as "extra" is
    // ignored.
    QTest::addRow("empty or missing urls drops the channel")
        << uR"({"name":"G","channels":[{"name":"A","group":"G","urls":""},{"name":"B","group":"G"},)"
           uR"({"name":"C","group":"G","urls":"u"}],"extra":1})"_s
        << u"G{C=u}"_s;
    // In array form each element is one address, commas included; an empty array drops the channel
    // like an empty string.
    QTest::addRow("urls as an array keeps commas inside addresses")
        << uR"({"name":"G","channels":[{"name":"A","group":"G","urls":["u?a=1,2","u2"]},)"
           uR"({"name":"B","group":"G","urls":[]}]})"_s
        << u"G{A=u?a=1,2,u2}"_s;
    // Absent channels give an empty group, which summary reports as "<empty group G>".
    QTest::addRow("missing channels reads as none") << uR"({"name":"G"})"_s << u"<empty group G>"_s;
    // Nulls read as empty strings, so group "" holds a channel whose group is also "", printed as
    // "{=u}".
    QTest::addRow("null name reads as empty")
        << uR"({"name":null,"channels":[{"name":null,"group":null,"urls":"u"}]})"_s << u"{=u}"_s;
}

// Group objects as stored under the active list.
void PlaylistParserTest::readGroupObject()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    // Each row is one group object on its own, read as one element of the stored active list.
    const auto object = QJsonDocument::fromJson(json.toUtf8()).object();
    QCOMPARE(summary({ChannelList::fromJson(object)}), expected);
}

// The source list: keys "name","url","from" in order, a missing "from" reads as "".
void PlaylistParserTest::sourceListForm()
{
    // The third field is the source kind, "url" for an address and "file" for a local path.
    const QList<MyChannelList> sources{{u"TV"_s, u"http://x/list.m3u"_s, u"url"_s},
                                       {u"本地"_s, u"/docs/m3ufiles/a.m3u"_s, u"file"_s}};
    const QString text = MyChannelList::listToJson(sources);
    QCOMPARE(text, uR"([{"name":"TV","url":"http://x/list.m3u","from":"url"},)"
                   uR"({"name":"本地","url":"/docs/m3ufiles/a.m3u","from":"file"}])"_s);
    QCOMPARE(MyChannelList::listFromJson(text), sources);

    // An entry saved without "from" still loads; its empty kind does not count as a URL source.
    const auto old = MyChannelList::listFromJson(uR"([{"name":"Old","url":"/p/a.txt"}])"_s);
    QCOMPARE(old.size(), 1);
    QCOMPARE(old[0].from, QString(u""_s));
    QVERIFY(!old[0].isUrlSource());
    QCOMPARE(MyChannelList::listToJson({}), u"[]"_s);
}

void PlaylistParserTest::checkNewFile_data()
{
    using O = PlaylistFile::Outcome;
    QTest::addColumn<QString>("path");
    // The size is given apart from the bytes, so the size limit is checked with a short buffer;
    // 2097152 is 2 × 1024 × 1024.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<O>("outcome");
    const QByteArray ok = "A,http://1\n";
    QTest::addRow("m3u accepted") << u"/d/list.m3u"_s << qint64(ok.size()) << ok << O::Accepted;
    // The extension check ignores letter case and accepts a path with a drive letter.
    QTest::addRow("upper-case extension accepted") << u"C:/TV/LIST.M3U"_s << qint64(ok.size()) << ok << O::Accepted;
    // The list bytes are valid here, so only the extension refuses the file.
    QTest::addRow("other type refused") << u"/d/list.pls"_s << qint64(ok.size()) << ok << O::NotPlaylistType;
    QTest::addRow("exactly 2 MiB accepted") << u"/d/a.txt"_s << qint64(2097152) << ok << O::Accepted;
    QTest::addRow("one byte more refused") << u"/d/a.txt"_s << qint64(2097153) << ok << O::TooLarge;
    // These bytes are not valid UTF-8, so the file is refused as unreadable rather than parsed.
    QTest::addRow("not UTF-8") << u"/d/a.txt"_s << qint64(6) << QByteArray("A,\xb2\xe2\xca\xd4") << O::Unreadable;
    // A multi-byte sequence cut off at the end counts as invalid too.
    QTest::addRow("cut multi-byte character") << u"/d/a.txt"_s << qint64(3) << QByteArray("A,\xe4\xb8") << O::Unreadable;
    QTest::addRow("empty") << u"/d/a.m3u"_s << qint64(0) << QByteArray() << O::Empty;
    // Valid text with neither a comma nor "://" gives ContentError, which still carries the text,
    // as the check below expects.
    QTest::addRow("neither comma nor ://") << u"/d/a.m3u"_s << qint64(5) << QByteArray("hello") << O::ContentError;
}

// The checks a newly chosen file passes before it is parsed.
void PlaylistParserTest::checkNewFile()
{
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFETCH(QByteArray, bytes);
    QFETCH(PlaylistFile::Outcome, outcome);
    const auto result = PlaylistFile::checkNewFile(path, size, bytes);
    QCOMPARE(result.outcome, outcome);
    // Only Accepted and ContentError carry the decoded text; every other outcome must leave text
    // empty.
    const bool hasText = outcome == PlaylistFile::Outcome::Accepted
        || outcome == PlaylistFile::Outcome::ContentError;
    QCOMPARE(result.text, hasText ? QString::fromUtf8(bytes) : QString());
}

// A real file of exactly 2 MiB is read; one byte more is refused.
void PlaylistParserTest::sizeLimitOnDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes = "A,http://1\n";
    // Spaces pad the valid line up to maxSize, so the content stays a parsable list and only the
    // size decides.
    bytes.append(QByteArray(PlaylistFile::maxSize - bytes.size(), ' '));
    QCOMPARE(bytes.size(), 2097152);
    const QString path = dir.filePath(u"big.m3u"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // flush hands the bytes to the file so readNewFile, which opens the path itself, sees all
    // 2097152 of them.
    file.flush();
    QCOMPARE(PlaylistFile::readNewFile(path).outcome, PlaylistFile::Outcome::Accepted);
    // One more byte through the same handle makes 2097153 once the file is closed.
    file.write(" ");
    file.close();
    QCOMPARE(PlaylistFile::readNewFile(path).outcome, PlaylistFile::Outcome::TooLarge);
}

// A saved file source: missing or not UTF-8 is unreadable, empty is told apart.
void PlaylistParserTest::readSavedFile()
{
    using O = PlaylistFile::Outcome;
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The file starts with a UTF-8 byte order mark, which the expected text shows is stripped.
    write(u"ok.m3u"_s, "\xef\xbb\xbf" "A,http://1\n");
    // These bytes are not valid UTF-8, so the saved file reads as Unreadable, the same outcome as
    // a missing file.
    write(u"gbk.txt"_s, "\xd6\xd0\xce\xc4,http://1\n");
    write(u"empty.txt"_s, {});
    const auto ok = PlaylistFile::readSavedFile(dir.filePath(u"ok.m3u"_s));
    QCOMPARE(ok.outcome, O::Accepted);
    QCOMPARE(ok.text, u"A,http://1\n"_s);
    QCOMPARE(PlaylistFile::readSavedFile(dir.filePath(u"gbk.txt"_s)).outcome, O::Unreadable);
    QCOMPARE(PlaylistFile::readSavedFile(dir.filePath(u"missing.txt"_s)).outcome, O::Unreadable);
    // An empty file has its own outcome, Empty, rather than Unreadable.
    QCOMPARE(PlaylistFile::readSavedFile(dir.filePath(u"empty.txt"_s)).outcome, O::Empty);
}

// Only regular files are read, and never past the limit: a device, a FIFO nobody writes to
// and a folder are unreadable, a file past 64 MiB too large; the tool says so and ends.
void PlaylistParserTest::filesThatNeverEnd()
{
    using O = PlaylistFile::Outcome;
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"list.m3u"_s);
    // A FIFO with no writer: a blocking open for reading would wait for a writer, so these calls
    // returning at all shows the reader does not wait on it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(u"huge.m3u"_s);
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte past maxListBytes, so only the size can refuse it.
        QVERIFY(f.resize(PlaylistFile::maxListBytes + 1));   // sparse: no disk used
    }
    // /dev/zero is a character device whose reads never end.
    QCOMPARE(PlaylistFile::readSavedFile(u"/dev/zero"_s).outcome, O::Unreadable);
    QCOMPARE(PlaylistFile::readSavedFile(fifo).outcome, O::Unreadable);
    QCOMPARE(PlaylistFile::readNewFile(fifo).outcome, O::Unreadable);
    // A folder path is unreadable too.
    QCOMPARE(PlaylistFile::readSavedFile(dir.path()).outcome, O::Unreadable);
    QCOMPARE(PlaylistFile::readSavedFile(huge).outcome, O::TooLarge);
    // Copying from the FIFO fails as well instead of waiting on it.
    QVERIFY(!PlaylistFile::writePrivateCopy(fifo, dir.filePath(u"copies/a.m3u"_s)));

    for (const QString &path : {u"/dev/zero"_s, fifo, huge}) {
        QProcess p;
        p.start(QStringLiteral(TARVIX_PLAYLIST_BIN), {path});
        // Ten seconds bound each run; a tool stuck on its input is killed before QVERIFY2 returns
        // from the test, so no child outlives it.
        const bool ended = p.waitForFinished(10000);
        if (!ended)
            p.kill();
        QVERIFY2(ended, qPrintable(path));
        // Exit code 1 with exactly one line on standard error is the tool's answer for input it
        // cannot read.
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(p.readAllStandardError().count('\n'), 1);
    }
}

// A list address whose reply runs past 64 MiB gives no text (the caller's "Network Error").
void PlaylistParserTest::urlListIsBounded()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // The reply starts with "#EXTM3U" and continues with repeated entries; the 80 MiB argument is
    // larger than the 64 MiB bound named above.
    server.setStreaming(u"/endless.m3u"_s, 200, "text/plain", "#EXTM3U\n",
                        QByteArray("#EXTINF:-1,C\nhttp://127.0.0.1/c.ts\n").repeated(2000), 0, 80 * 1024 * 1024);
    QObject context;
    std::optional<HttpResult> result;
    HttpClient::send(PlaylistFile::urlRequest(server.url(u"/endless.m3u"_s).toString()), &context,
                     [&](const HttpResult &r) { result = r; });
    // result stays empty until the callback runs; the macro keeps the event loop turning for up to
    // 30 seconds so the server and client here can work.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QCOMPARE(result->kind, HttpResult::Kind::TooLarge);
    // urlText gives no text at all for a TooLarge result, not a truncated list.
    QCOMPARE(PlaylistFile::urlText(*result), std::nullopt);
}

// tarvix-playlist prints what activating the file stores, and fails on unreadable input.
void PlaylistParserTest::commandLineTool()
{
    QTemporaryDir dir;
    // CRLF line ends and an ungrouped Chinese name check that the tool's output matches the
    // in-process parse of the same text.
    const QString text = u"#EXTM3U\r\n#EXTINF:-1,甲\r\nhttp://1\r\n#EXTINF:-1 group-title=\"G\",B\r\nhttp://2\r\n"_s;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return f.fileName();
    };
    const QString list = write(u"list.m3u"_s, text.toUtf8());
    const QString none = write(u"none.txt"_s, "nothing here\n");
    const QString gbk = write(u"gbk.txt"_s, "\xd6\xd0\xce\xc4,http://1\n");

    // Returns -1 for a run past ten seconds or a crash, so only exit codes of a normal end are
    // compared.
    const auto run = [](const QStringList &args, QByteArray *out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(TARVIX_PLAYLIST_BIN), args);
        if (!p.waitForFinished(10000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };

    QByteArray out;
    // Success prints the toJson form followed by one newline.
    QCOMPARE(run({list}, &out), 0);
    QCOMPARE(QString::fromUtf8(out),
             PlaylistParser::toJson(PlaylistParser::_getChannels(text, english())) + u'\n');
    // --zh makes the Chinese default group name the one used for ungrouped channels.
    QCOMPARE(run({u"--zh"_s, list}, &out), 0);
    QVERIFY(QString::fromUtf8(out).startsWith(uR"([{"name":"未分组","channels":[{"name":"甲")"_s));
    // A readable file with no channel still succeeds and prints an empty array.
    QCOMPARE(run({none}, &out), 0);
    QCOMPARE(out, QByteArray("[]\n"));
    // Invalid UTF-8 fails with code 1 and prints nothing on standard output.
    QCOMPARE(run({gbk}, &out), 1);
    QCOMPARE(out, QByteArray());
    QCOMPARE(run({dir.filePath(u"missing.m3u"_s)}, &out), 1);
    // No file argument, or an unknown option, is a usage error with code 2.
    QCOMPARE(run({}), 2);
    QCOMPARE(run({u"--bogus"_s, list}), 2);
}

void PlaylistParserTest::guideTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");   // -1: not a time
    // 08:00 at +0800 is 00:00 UTC: a positive offset is subtracted.
    QTest::newRow("east of UTC") << u"20261217080000 +0800"_s << utc("2026-12-17T00:00:00Z");
    // 20:30 at -0500 is 01:30 UTC the next day: a negative offset is added and the day rolls over.
    QTest::newRow("west of UTC") << u"20261216203000 -0500"_s << utc("2026-12-17T01:30:00Z");
    // Offsets count minutes too: 08:30 − 5:30 = 03:00 UTC.
    QTest::newRow("half hour east (India)") << u"20261217083000 +0530"_s << utc("2026-12-17T03:00:00Z");
    // 17:00 + 9:30 = 02:30 UTC the next day.
    QTest::newRow("half hour west") << u"20261216170000 -0930"_s << utc("2026-12-17T02:30:00Z");
    QTest::newRow("no zone is UTC") << u"20261217000000"_s << utc("2026-12-17T00:00:00Z");
    // Twelve digits leave out the seconds; 08:30 − 1:00 = 07:30 UTC.
    QTest::newRow("minutes only") << u"202612170830 +0100"_s << utc("2026-12-17T07:30:00Z");
    // Eight digits give midnight UTC of that day.
    QTest::newRow("date only") << u"20261217"_s << utc("2026-12-17T00:00:00Z");
    // The 29th of February of a leap year is accepted.
    QTest::newRow("leap day") << u"20280229120000 +0000"_s << utc("2028-02-29T12:00:00Z");
    // Spaces before, between and after the parts are skipped.
    QTest::newRow("spaces around") << u" 20261217000000  +0000 "_s << utc("2026-12-17T00:00:00Z");
    QTest::newRow("empty") << QString() << qint64(-1);
    // Empty text, letters in the digits, a thirteenth month and a one-digit offset give no time.
    QTest::newRow("letters") << u"2026121708ab00"_s << qint64(-1);
    QTest::newRow("month 13") << u"20261317000000"_s << qint64(-1);
    QTest::newRow("bad zone") << u"20261217000000 +8"_s << qint64(-1);
}

void PlaylistParserTest::guideTimes()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    // A missing time compares as -1, a value no row uses as a real instant.
    QCOMPARE(XmltvGuide::parseTime(text).value_or(-1), expected);
}

void PlaylistParserTest::guideKeepsItsWindow()
{
    // At 00:30 UTC the first channel's 08:00–09:00 +0800 programme, 00:00–01:00 UTC, is on and its
    // 01:00 UTC one is next.
    const qint64 at = utc("2026-12-17T00:30:00Z");
    // The plain and the gzip form of the same guide must read alike, so the reader tells the two
    // apart from the bytes.
    for (const bool zipped : {false, true}) {
        QByteArray bytes = zipped ? gzipped(kGuide) : kGuide;
        QBuffer in(&bytes);
        QVERIFY(in.open(QIODevice::ReadOnly));
        XmltvGuide guide;
        QVERIFY(guide.read(in, XmltvGuide::windowAround(at)));
        // The programme of a week ago is not kept; the rest are.
        QCOMPARE(guide.programmeCount(), 6);
        const XmltvGuide::NowNext cctv = guide.at(u"cctv1.cn"_s, at);
        QVERIFY(cctv.now && cctv.next);
        QCOMPARE(cctv.now->title, u"朝闻天下"_s);
        QCOMPARE(cctv.next->title, u"Morning"_s);
        // An open end runs to the next programme of its channel.
        const XmltvGuide::NowNext later = guide.at(u"BBC.uk"_s, utc("2026-12-17T06:45:00Z"));
        // The open-ended programme starts at 01:30 UTC and Breakfast at 06:30 -0500, 11:30 UTC, so
        // 06:45 UTC falls inside the open end.
        QVERIFY(later.now && later.next);
        QCOMPARE(later.now->title, u"Late & Later"_s);
        QCOMPARE(later.next->title, u"Breakfast"_s);
        // After the last programme there is nothing on.
        const XmltvGuide::NowNext none = guide.at(u"radio.only"_s, utc("2026-12-17T03:00:00Z"));
        // radio.only's one programme ended at 02:00 UTC, so at 03:00 neither now nor next exists.
        QVERIFY(!none.now && !none.next);
    }

    // A guide that breaks off keeps what came before the break and says why.
    QByteArray cut = kGuide.left(kGuide.indexOf("<programme start=\"20261217063000"));
    QBuffer in(&cut);
    QVERIFY(in.open(QIODevice::ReadOnly));
    XmltvGuide guide;
    QString error;
    // A guide that breaks off makes read return false while keeping what it read and filling
    // error.
    QVERIFY(!guide.read(in, XmltvGuide::windowAround(at), &error));
    QVERIFY(!error.isEmpty());
    // The cut falls before Breakfast: the week-old programme is outside the window, leaving two
    // programmes of the first channel plus News and the open-ended one.
    QCOMPARE(guide.programmeCount(), 4);
    // So does damaged gzip data, and plain garbage gives nothing.
    QByteArray damaged = gzipped(kGuide);
    // Inverting every bit of one byte halfway through the compressed data damages the stream, and
    // read reports failure.
    damaged[damaged.size() / 2] = char(~damaged[damaged.size() / 2]);
    QBuffer broken(&damaged);
    QVERIFY(broken.open(QIODevice::ReadOnly));
    XmltvGuide partial;
    QVERIFY(!partial.read(broken, XmltvGuide::windowAround(at), &error));
    // Bytes that open like gzip data but are not leave the guide holding nothing.
    QByteArray garbage("\x1f\x8bnot gzip at all");
    QBuffer junk(&garbage);
    QVERIFY(junk.open(QIODevice::ReadOnly));
    XmltvGuide empty;
    QVERIFY(!empty.read(junk, XmltvGuide::windowAround(at), &error));
    QVERIFY(empty.isEmpty());
}

void PlaylistParserTest::guideLimits_data()
{
    QTest::addColumn<QByteArray>("guide");
    QTest::addColumn<qint64>("maxReadBytes");   // 0: the program's own limit
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("reason");
    // huge is 4 MiB of one letter, 4194304 bytes, far past the 65536-byte limit on one text.
    const qint64 at = utc("2026-12-17T00:30:00Z");
    const QByteArray now = programme("a", at - 600, at + 600, "Now");
    const QByteArray huge(4 * 1024 * 1024, 'A');
    // Gzip of one letter repeated streams to a few kilobytes: the read must stop long before
    // the text ends.
    QTest::newRow("a title of 4 MiB, gzip") << gzipped(guideOf(now + programme("a", at + 600, at + 1200, huge)))
                                             << qint64(0) << false << u"text longer than 65536"_s;
    // A comment counts as one text too, though it carries no data.
    QTest::newRow("a comment of 4 MiB") << gzipped(guideOf(now + "<!--" + huge + "-->")) << qint64(0) << false
                                         << u"text longer than 65536"_s;
    // An attribute value counts as text as well, so the limit also holds inside a start tag.
    QTest::newRow("an attribute of 4 MiB")
        << gzipped(guideOf(now + "<programme channel=\"" + huge + "\"/>")) << qint64(0) << false
        << u"text longer than 65536"_s;
    QByteArray pieces;
    // 80 pieces of 1024 letters, 81920 in all, each followed by an empty comment: the row expects
    // the comments not to reset the count.
    for (int i = 0; i < 80; ++i)
        pieces += QByteArray(1024, 'B') + "<!---->";
    QTest::newRow("a title of 80 KiB in pieces") << guideOf(now + programme("a", at + 600, at + 1200, pieces))
                                                 << qint64(0) << false << u"text longer than 65536"_s;
    // 60 × 1024 = 61440 letters stays under 65536, so this guide is kept.
    QTest::newRow("a title of 60 KiB") << guideOf(now + programme("a", at + 600, at + 1200, QByteArray(60 * 1024, 'C')))
                                       << qint64(0) << true << QString();
    // Past the limit on what is read, a guide of small programmes goes too (a limit of 1 MiB
    // stands for the program's 1 GiB).
    QByteArray past;
    // Each generated line is 99 bytes, so 20000 make about 1980000: over 1048576 but under 4 MiB,
    // which decides the three rows below; all are a week old and only add bytes.
    for (int i = 0; i < 20000; ++i)
        past += programme("a", at - 7 * 86400 + i, at - 7 * 86400 + i + 1, "Old");
    // Compressed the guide is small; the limit applies to what it inflates to.
    QTest::newRow("inflates past the limit") << gzipped(guideOf(now + past)) << qint64(1 << 20) << false
                                             << u"larger than 1048576 bytes once inflated"_s;
    // Uncompressed, the same bytes pass the limit as they are read.
    QTest::newRow("runs past the limit") << guideOf(now + past) << qint64(1 << 20) << false
                                         << u"larger than 1048576 bytes"_s;
    // 4 << 20 is 4 MiB, above the roughly 1980000-byte guide.
    QTest::newRow("within the limit") << gzipped(guideOf(now + past)) << qint64(4 << 20) << true << QString();
}

// A guide past the limits on what it inflates to or on one text is dropped whole, with its
// reason, whatever it held before; the reading stops at the limit.
void PlaylistParserTest::guideLimits()
{
    QFETCH(QByteArray, guide);
    QFETCH(qint64, maxReadBytes);
    QFETCH(bool, kept);
    QFETCH(QString, reason);
    const qint64 at = utc("2026-12-17T00:30:00Z");
    QBuffer in(&guide);
    QVERIFY(in.open(QIODevice::ReadOnly));
    XmltvGuide xmltv;
    // Zero leaves the reader's own limits in place.
    if (maxReadBytes > 0) {
        XmltvGuide::Limits limits;
        limits.maxReadBytes = maxReadBytes;
        xmltv.setLimits(limits);
    }
    QString error;
    QCOMPARE(xmltv.read(in, XmltvGuide::windowAround(at), &error), kept);
    // A kept row has an empty reason, which every error string contains, so this check then passes
    // whatever the text.
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Even the "Now" programme read before the oversized part is gone when the guide is dropped.
    QCOMPARE(xmltv.at(u"a"_s, at).now != nullptr, kept);
    // Matching by id alone finds channel "a" only if the guide was kept.
    QCOMPARE(xmltv.match(u"a"_s, {}, {}), kept ? u"a"_s : QString());
    if (!kept)
        QVERIFY(xmltv.isEmpty());
}

void PlaylistParserTest::guideRepairsDamage_data()
{
    QTest::addColumn<QByteArray>("guide");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QStringList>("titles");   // of channel "a", in order
    const qint64 at = utc("2026-12-17T00:30:00Z");
    // Three consecutive ten-minute programmes of channel a: the first is on at `at`, and the
    // middle one's title carries the damage.
    const auto three = [&](const QByteArray &middle) {
        return programme("a", at - 600, at + 600, "One") + programme("a", at + 600, at + 1200, middle)
            + programme("a", at + 1200, at + 1800, "Three");
    };
    // Each invalid sequence in these rows becomes one U+FFFD in the middle title.
    const QStringList repaired{u"One"_s, u"Tw\uFFFDo"_s, u"Three"_s};
    QTest::newRow("a stray byte") << guideOf(three("Tw\xFFo")) << true << repaired;
    QTest::newRow("a sequence cut short") << guideOf(three("Tw\xE6\x9Co")) << true << repaired;
    QTest::newRow("an overlong form") << guideOf(three("Tw\xC0o")) << true << repaired;
    // The three bytes encoding a UTF-16 surrogate are each replaced, giving three U+FFFD.
    QTest::newRow("a surrogate") << guideOf(three("Tw\xED\xA0\x80o")) << true
                                 << QStringList{u"One"_s, u"Tw\uFFFD\uFFFD\uFFFDo"_s, u"Three"_s};
    // A control byte not allowed in XML is replaced the same way.
    QTest::newRow("a control character") << guideOf(three("Tw\x01o")) << true << repaired;
    QTest::newRow("a bad byte in gzip") << gzipped(guideOf(three("Tw\xFFo"))) << true << repaired;
    // A character split between two reads of the file is read whole.
    QByteArray padding;
    // At least 60 KiB of week-old programmes, outside the window, pushes the damaged title past
    // the first 64 KiB of the file.
    while (padding.size() < 60 * 1024)
        padding += programme("a", at - 7 * 86400, at - 7 * 86400 + 60, "Old");
    QByteArray split = guideOf(padding + three("T\xE6\x9C\x9Do"));
    // Inserting 65535 minus the character's offset newlines before it moves its first byte to
    // offset 65535, the last byte of the first 64 KiB, with its other two bytes after that.
    split.insert(split.indexOf(padding) + padding.size(), QByteArray(64 * 1024 - 1 - split.indexOf("\xE6\x9C\x9D"), '\n'));
    QTest::newRow("a character across reads") << split << true << QStringList{u"One"_s, u"T朝o"_s, u"Three"_s};
    // The declaration is rewritten to ISO-8859-1, so the single byte after "Caf" is a valid
    // Latin-1 character instead of bad UTF-8.
    QTest::newRow("Latin-1 as declared")
        << QByteArray(guideOf(three("Caf\xE9")).replace("UTF-8", "ISO-8859-1")) << true
        << QStringList{u"One"_s, u"Café"_s, u"Three"_s};
    // A malformed tag stops the read: the three programmes before it are kept, Four after it is
    // not, and read returns false.
    QTest::newRow("a broken tag: what came before")
        << guideOf(three("Two") + "<programme <<>\n" + programme("a", at + 1800, at + 2400, "Four")) << false
        << QStringList{u"One"_s, u"Two"_s, u"Three"_s};
    // The second programme never closes before </tv>, so it is not kept though its title was read.
    QTest::newRow("a broken programme is not kept")
        << guideOf(programme("a", at - 600, at + 600, "One") + "<programme start=\"20261217011000\" channel=\"a\"><title>Two</title>"
                   + "</tv>")
        << false << QStringList{u"One"_s};
    // Each level holds ten of the one below: a billion letters if expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE tv [\n<!ENTITY l0 \"lol\">\n";
    // Nine levels, each ten references to the level below, so &l9; stands for 10^9 copies of
    // "lol".
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" + QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10)
            + "\">\n";
    laughs += "]>\n<tv>" + programme("a", at - 600, at + 600, "&l9;") + "</tv>\n";
    // No programme is kept, not even the one whose title is the entity.
    QTest::newRow("a billion laughs keeps nothing") << laughs << false << QStringList{};
}

// Invalid bytes of a UTF-8 guide are read as U+FFFD and the guide is kept; a guide damaged
// otherwise keeps the programmes read whole before the damage.
void PlaylistParserTest::guideRepairsDamage()
{
    QFETCH(QByteArray, guide);
    QFETCH(bool, whole);
    QFETCH(QStringList, titles);
    const qint64 at = utc("2026-12-17T00:30:00Z");
    QBuffer in(&guide);
    QVERIFY(in.open(QIODevice::ReadOnly));
    XmltvGuide xmltv;
    QString error;
    QCOMPARE(xmltv.read(in, XmltvGuide::windowAround(at), &error), whole);
    // An error message appears exactly when read returns false.
    QCOMPARE(error.isEmpty(), whole);
    QStringList read;
    // Walks channel a: each lookup at the current programme's stop finds the next, since the rows'
    // programmes abut, and the walk ends when nothing is on.
    for (const GuideProgramme *p = xmltv.at(u"a"_s, at).now; p; p = xmltv.at(u"a"_s, p->stop).now)
        read.append(p->title);
    QCOMPARE(read, titles);
    // The count equals the walked titles, so nothing else, such as the week-old padding, was kept.
    QCOMPARE(xmltv.programmeCount(), titles.size());
}

// Programmes are counted as they are read: a channel keeps its first 500 in the window, and
// all guides together a fixed total, past which the rest of a guide is left out and named.
void PlaylistParserTest::guideKeepsABoundedShare()
{
    const qint64 at = utc("2026-12-17T00:30:00Z");
    // The buffer lives only inside the lambda, and read is finished before it returns.
    const auto read = [&](XmltvGuide &xmltv, QByteArray bytes, QString *error) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        return xmltv.read(in, XmltvGuide::windowAround(at), error);
    };
    // 700 programmes of two minutes in the window on one channel.
    QByteArray many;
    // The first programme starts 1800 s before `at`, so `at` lies in programme 1800 / 120 = 15,
    // titled P15.
    for (int i = 0; i < 700; ++i)
        many += programme("a", at - 1800 + i * 120, at - 1800 + (i + 1) * 120, "P" + QByteArray::number(i));
    XmltvGuide one;
    QString error;
    QVERIFY(read(one, gzipped(guideOf(many)), &error));
    // Only the first 500 of 700 are kept for the channel.
    QCOMPARE(one.programmeCount(), 500);
    QCOMPARE(one.at(u"a"_s, at).now->title, u"P15"_s);
    // The same guide again adds nothing to a full channel.
    QVERIFY(read(one, guideOf(many), &error));
    QCOMPARE(one.programmeCount(), 500);

    // 40 channels of 50 programmes each, with room for 1,000 in all: the first thousand are
    // kept, the second guide keeps nothing, and both say why.
    QByteArray channels;
    // 40 × 50 = 2000 programmes against a total of 1000: c0 to c19 fill it exactly, 20 × 50, so
    // c20 onward keep nothing.
    for (int c = 0; c < 40; ++c) {
        for (int i = 0; i < 50; ++i)
            channels += programme("c" + QByteArray::number(c), at + i * 60, at + (i + 1) * 60, "T");
    }
    XmltvGuide bounded;
    XmltvGuide::Limits limits;
    limits.maxProgrammes = 1000;
    bounded.setLimits(limits);
    QVERIFY(!read(bounded, guideOf(channels), &error));
    QVERIFY2(error.contains(u"more programmes than are kept"_s), qPrintable(error));
    QCOMPARE(bounded.programmeCount(), 1000);
    QVERIFY(bounded.at(u"c19"_s, at).now && !bounded.at(u"c20"_s, at).now);
    error.clear();
    // Once the total is reached even a one-programme guide keeps nothing and reports an error.
    QVERIFY(!read(bounded, guideOf(programme("z", at, at + 60, "Z")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(bounded.programmeCount(), 1000);

    // So do long titles, by what they take.
    XmltvGuide heavy;
    // Resets to the default limits before setting only the byte budget.
    limits = {};
    limits.maxKeptBytes = 1024 * 1024;
    heavy.setLimits(limits);
    QByteArray titles;
    // 100 programmes with 30000-letter titles; the 1 MiB budget stops after some of them, and the
    // bounds 10 and 20 leave room for how kept size is counted.
    for (int i = 0; i < 100; ++i)
        titles += programme("h" + QByteArray::number(i), at, at + 60, QByteArray(30000, 'T'));
    QVERIFY(!read(heavy, guideOf(titles), &error));
    QVERIFY(heavy.programmeCount() > 10 && heavy.programmeCount() < 20);
}

void PlaylistParserTest::guideMatching_data()
{
    QTest::addColumn<QString>("tvgId");
    QTest::addColumn<QString>("tvgName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The tvg-id wins: the row expects cctv1.cn though the tvg-name names the other channel.
    QTest::newRow("id") << u"cctv1.cn"_s << u"BBC One"_s << u"x"_s << u"cctv1.cn"_s;
    // Ids compare regardless of case, and the result is spelled as in the guide.
    QTest::newRow("id, other case") << u"bbc.UK"_s << QString() << QString() << u"BBC.uk"_s;
    // A channel known only from programmes, with no <channel> element, can still be matched by id.
    QTest::newRow("id of programmes alone") << u"radio.only"_s << QString() << QString() << u"radio.only"_s;
    // An unknown id falls back to tvg-name, compared regardless of case.
    QTest::newRow("unknown id, then tvg-name") << u"nope"_s << u"bbc one"_s << QString() << u"BBC.uk"_s;
    // Full-width letters and the ideographic space fold to their plain forms before comparing.
    QTest::newRow("full-width tvg-name") << QString() << u"ＢＢＣ　ＯＮＥ"_s << QString() << u"BBC.uk"_s;
    // The channel name matches a display-name; the folded row matches the second, shorter
    // display-name in lower case.
    QTest::newRow("name") << QString() << QString() << u"CCTV-1 综合"_s << u"cctv1.cn"_s;
    QTest::newRow("name, folded") << QString() << QString() << u"cctv1"_s << u"cctv1.cn"_s;
    // A name equal to an id, in any case, matches that id.
    QTest::newRow("name as an id") << QString() << QString() << u"RADIO.ONLY"_s << u"radio.only"_s;
    // Nothing matches, and the result is an empty string.
    QTest::newRow("no match") << u"nope"_s << u"nobody"_s << u"CCTV-2"_s << QString();
}

void PlaylistParserTest::guideMatching()
{
    QFETCH(QString, tvgId);
    QFETCH(QString, tvgName);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QByteArray bytes = kGuide;
    QBuffer in(&bytes);
    QVERIFY(in.open(QIODevice::ReadOnly));
    XmltvGuide guide;
    QVERIFY(guide.read(in, XmltvGuide::windowAround(utc("2026-12-17T00:30:00Z"))));
    QCOMPARE(guide.match(tvgId, tvgName, name), expected);
}

void PlaylistParserTest::guideTagsOfAList()
{
    // The header gives guide addresses in two attributes, with a space after one comma and one
    // address repeated; the expected list is split, trimmed and free of the repeat, in first-seen
    // order.
    const QString text = uR"(#EXTM3U x-tvg-url="http://a/g1.xml.gz, http://a/g2.xml" url-tvg="http://a/g2.xml,http://a/g3.xml" url-logos="http://logos/base"
#EXTINF:-1 tvg-id="one" tvg-name="One HD" tvg-logo="one.png" group-title="A",One (backup)
http://s/1
#EXTINF:-1 x-tvg-name="no" group-title="A",Two
http://s/2
#EXTINF:-1 tvg-id="" tvg-logo="https://cdn/two.png" group-title="A",Two
http://s/2b
#EXTINF:-1 tvg-logo="sub/three.png",Three
http://s/3
)"_s;
    // Sealed and plain text must give the same tags.
    for (const bool sealed : {false, true}) {
        const PlaylistGuideTags tags
            = PlaylistGuideTags::read(sealed ? u"#tm3ut#,"_s + aesEncode(text) : text, english());
        QCOMPARE(tags.guideUrls, QStringList({u"http://a/g1.xml.gz"_s, u"http://a/g2.xml"_s, u"http://a/g3.xml"_s}));
        QCOMPARE(tags.logoBase, u"http://logos/base"_s);
        // Channels in the stored list's order; a channel listed twice takes the first tag given.
        QCOMPARE(tags.channels.size(), 3);
        // "One (backup)" is cut at "(" like the stored channel name, so tags line up with stored
        // channels by name.
        QCOMPARE(tags.channels[0].name, u"One"_s);
        QCOMPARE(tags.channels[0].tvgId, u"one"_s);
        QCOMPARE(tags.channels[0].tvgName, u"One HD"_s);
        // A relative logo is joined to the header's logo base with one slash.
        QCOMPARE(tags.logoUrl(tags.channels[0]), u"http://logos/base/one.png"_s);
        QCOMPARE(tags.channels[1].name, u"Two"_s);
        // The first Two entry has x-tvg-name, which is not tvg-name, so the name tag stays empty;
        // the logo comes from the second Two entry, the first to give one.
        QCOMPARE(tags.channels[1].tvgName, QString());
        QCOMPARE(tags.channels[1].tvgId, QString());
        QCOMPARE(tags.logoUrl(tags.channels[1]), u"https://cdn/two.png"_s);
        // Three has no group-title, so it sits in the default group passed in.
        QCOMPARE(tags.channels[2].group, english());
        QCOMPARE(tags.logoUrl(tags.channels[2]), u"http://logos/base/sub/three.png"_s);
    }
    // The stored list is the same with or without the tags being read.
    QCOMPARE(PlaylistParser::storedJson(text, english()).contains(u"tvg"_s), false);
    // A plain list has none.
    const PlaylistGuideTags plain = PlaylistGuideTags::read(u"One,http://s/1\n"_s, english());
    // A plain list has no header and so no guide addresses, but its channel is still listed.
    QVERIFY(plain.guideUrls.isEmpty());
    QCOMPARE(plain.channels.size(), 1);
}

void PlaylistParserTest::guideTool()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // The gzip guide is the same one the in-process tests read; the second path answers 404.
    server.setBody(u"/guide.xml.gz"_s, gzipped(kGuide), "application/gzip");
    server.setBody(u"/gone.xml"_s, "no", "text/plain", 404);
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QString &text) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return f.fileName();
    };
    // url-tvg names the failing guide first and the good one second, so one failed guide must not
    // stop the next.
    const QString list = write(u"list.m3u"_s, uR"(#EXTM3U url-tvg="%1,%2"
#EXTINF:-1 tvg-id="cctv1.cn" group-title="CN",CCTV-1
http://s/1
#EXTINF:-1 tvg-name="BBC One",BBC
http://s/2
#EXTINF:-1,Nobody
http://s/3
)"_s.arg(server.url(u"/gone.xml"_s).toString(), server.url(u"/guide.xml.gz"_s).toString()));
    const QString dead = write(u"dead.m3u"_s, u"#EXTM3U x-tvg-url=\"%1\"\n#EXTINF:-1,One\nhttp://s/1\n"_s
                                                  .arg(server.url(u"/gone.xml"_s).toString()));
    // A gzip guide of some kilobytes that inflates to a title of 16 MiB.
    QByteArray hostile = kGuide;
    // 16 << 20 is 16 MiB of one letter in place of News's title; compressed, it stays small.
    hostile.replace("<title>News</title>", "<title>" + QByteArray(16 << 20, 'N') + "</title>");
    server.setBody(u"/hostile.xml.gz"_s, gzipped(hostile), "application/gzip");
    const QString bomb = write(u"bomb.m3u"_s, u"#EXTM3U x-tvg-url=\"%1\"\n#EXTINF:-1 tvg-id=\"cctv1.cn\",CCTV-1\nhttp://s/1\n"_s
                                                  .arg(server.url(u"/hostile.xml.gz"_s).toString()));

    // The tool runs while this program's server answers it.
    const auto run = [](const QStringList &args, QByteArray *out, QByteArray *err = nullptr) {
        QProcess p;
        QSignalSpy finished(&p, &QProcess::finished);
        p.start(QStringLiteral(TARVIX_PLAYLIST_BIN), args);
        // QSignalSpy::wait keeps this thread's event loop running while waiting, which
        // waitForFinished would not.
        if (!finished.wait(20000))
            return -1;
        *out = p.readAllStandardOutput();
        if (err)
            *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // --at takes seconds since the epoch, the same instant as the in-process guide tests.
    const QString at = QString::number(utc("2026-12-17T00:30:00Z"));
    QByteArray out;
    QCOMPARE(run({u"--guide"_s, u"--at"_s, at, list}, &out), 0);
    // The second channel is matched through tvg-name; at 00:30 UTC News (00:00–01:30 UTC) is on
    // and the open-ended programme from 01:30 UTC is next; Nobody matches nothing and gets nulls.
    QCOMPARE(QString::fromUtf8(out),
             uR"([{"name":"CCTV-1","guide":"cctv1.cn","now":"朝闻天下","next":"Morning"},)"
             uR"({"name":"BBC","guide":"BBC.uk","now":"News","next":"Late & Later"},)"
             uR"({"name":"Nobody","guide":null,"now":null,"next":null}])"
             u"\n"_s);
    // A guide that fails leaves its channels with nulls; the list itself was read.
    QCOMPARE(run({u"--guide"_s, u"--at"_s, at, dead}, &out), 0);
    QCOMPARE(out, QByteArray(R"([{"name":"One","guide":null,"now":null,"next":null}])" "\n"));
    // A guide past the limits is dropped with its reason: nothing of it shows.
    QByteArray err;
    QCOMPARE(run({u"--guide"_s, u"--at"_s, at, bomb}, &out, &err), 0);
    QCOMPARE(out, QByteArray(R"([{"name":"CCTV-1","guide":null,"now":null,"next":null}])" "\n"));
    // The reason reaches standard error while the exit code stays 0.
    QVERIFY2(err.contains("longer than 65536 bytes"), err.constData());
    // A missing list exits with 1.
    QCOMPARE(run({u"--guide"_s, dir.filePath(u"missing.m3u"_s)}, &out), 1);
    // --at without --guide, and a non-numeric --at below, are usage errors with code 2.
    QCOMPARE(run({u"--at"_s, at, list}, &out), 2);
    QCOMPARE(run({u"--guide"_s, u"--at"_s, u"soon"_s, list}, &out), 2);
}

void PlaylistParserTest::catchup_data()
{
    using R = CatchupAddress::Refusal;
    QTest::addColumn<QString>("list");   // the channel asked for is named "Ch"
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("stop");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("refusal");

    // XST-2 puts local time two hours ahead of UTC, so kStart's 12:00 UTC prints as 14:00.
    const QByteArray east2 = "XST-2";
    // Builds one row: header attributes follow #EXTM3U, the channel's attributes come before
    // group-title "G", the channel is always Ch, and every row uses XST-2, the common programme
    // and no seek.
    const auto row = [&](const char *name, const QString &header, const QString &attributes, const QString &live,
                         const QString &url, R refusal = R::None) {
        QTest::addRow("%s", name) << u"#EXTM3U"_s + header + u"\n#EXTINF:-1 "_s + attributes + u" group-title=\"G\",Ch\n"_s
                + live + u'\n'
                                  << east2 << kStart << kStop << kNow << qint64(0) << url << int(refusal);
    };

    // Worked examples of the common programme.
    row("shift, live query", {}, u"catchup=\"shift\""_s, u"http://tv.example.net/live/ch1.m3u8?token=abc"_s,
        u"http://tv.example.net/live/ch1.m3u8?token=abc&utc=1718452800&lutc=1718461800"_s);
    // Shift adds utc=kStart and lutc=kNow, starting with "?" here and with "&" when the live
    // address already has a query, as in the row before.
    row("shift", {}, u"catchup=\"shift\""_s, u"http://tv.example.net/live/ch1.ts"_s,
        u"http://tv.example.net/live/ch1.ts?utc=1718452800&lutc=1718461800"_s);
    // {utc} is 1718452800 and {duration} 2700, the programme's length in seconds.
    row("default, seconds", {}, u"catchup=\"default\" catchup-source=\"http://tv.example.net/archive/ch1/{utc}-{duration}.m3u8\""_s,
        u"http://tv.example.net/live/ch1.ts"_s, u"http://tv.example.net/archive/ch1/1718452800-2700.m3u8"_s);
    // The {utc:...} and {utcend:...} formats use local time: 12:00 and 12:45 UTC become 140000 and
    // 144500 under XST-2.
    row("default, local dates", {},
        u"catchup=\"default\" catchup-source=\"http://tv.example.net/ch1/index.m3u8?start={utc:YmdHMS}&end={utcend:YmdHMS}\""_s,
        u"http://tv.example.net/live/ch1.ts"_s, u"http://tv.example.net/ch1/index.m3u8?start=20240615140000&end=20240615144500"_s);
    // The source is added to the live address; {utcend} is kStop, 1718455500.
    row("append", {}, u"catchup=\"append\" catchup-source=\"?start={utc}&end={utcend}\""_s,
        u"http://tv.example.net/live/ch1.ts"_s, u"http://tv.example.net/live/ch1.ts?start=1718452800&end=1718455500"_s);
    // Mode and source come from the header line; ${(b)...} and ${(e)...} take date patterns for
    // the programme's start and end.
    row("append, playseek on the header", u" catchup=\"append\" catchup-source=\"?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}\""_s,
        {}, u"http://iptv.example.net/PLTV/88/224/3221225618/index.m3u8"_s,
        u"http://iptv.example.net/PLTV/88/224/3221225618/index.m3u8?playseek=20240615140000-20240615144500"_s);
    // Relative form: index.m3u8 becomes timeshift_rel-9000.m3u8, 9000 being kNow − kStart, and the
    // query is kept.
    row("flussonic index", {}, u"catchup=\"flussonic\""_s, u"http://fs.example.net:8080/ch7/index.m3u8?token=abc"_s,
        u"http://fs.example.net:8080/ch7/timeshift_rel-9000.m3u8?token=abc"_s);
    // A named playlist keeps its name as a prefix: mono.m3u8 becomes mono-timeshift_rel-9000.m3u8.
    row("flussonic named", {}, u"catchup=\"flussonic-hls\""_s, u"http://fs.example.net:8080/ch7/mono.m3u8?token=abc"_s,
        u"http://fs.example.net:8080/ch7/mono-timeshift_rel-9000.m3u8?token=abc"_s);
    // An mpegts address takes the absolute form, timeshift_abs- followed by kStart, with a .ts
    // extension.
    row("flussonic mpegts", {}, u"catchup=\"flussonic\""_s, u"http://fs.example.net:8080/ch7/mpegts?token=abc"_s,
        u"http://fs.example.net:8080/ch7/timeshift_abs-1718452800.ts?token=abc"_s);
    // For an address of no known shape the short mode name gives the absolute .ts form, and the
    // full name in the next row the relative .m3u8 form.
    row("fs, other address", {}, u"catchup=\"fs\""_s, u"http://fs.example.net:8080/ch7/live?token=abc"_s,
        u"http://fs.example.net:8080/ch7/timeshift_abs-1718452800.ts?token=abc"_s);
    row("flussonic, other address", {}, u"catchup=\"flussonic\""_s, u"http://fs.example.net:8080/ch7/live?token=abc"_s,
        u"http://fs.example.net:8080/ch7/timeshift_rel-9000.m3u8?token=abc"_s);
    // The -ts suffix does not override the address: an index.m3u8 live address still gets the
    // relative form.
    row("flussonic-ts, the address decides", {}, u"catchup=\"flussonic-ts\""_s, u"http://fs.example.net/ch7/index.m3u8"_s,
        u"http://fs.example.net/ch7/timeshift_rel-9000.m3u8"_s);
    // The two segments after /live move under /timeshift, followed by 45 (minutes), the local
    // start 14-00 and the stream id with its extension.
    row("xc", {}, u"catchup=\"xc\""_s, u"http://xc.example.net:8080/live/alice/secret/1477.m3u8"_s,
        u"http://xc.example.net:8080/timeshift/alice/secret/45/2024-06-15:14-00/1477.m3u8"_s);
    // With no /live segment and no extension the same parts are built and .ts is added.
    row("xc, no extension", {}, u"catchup=\"xc\""_s, u"http://xc.example.net:8080/alice/secret/1477"_s,
        u"http://xc.example.net:8080/timeshift/alice/secret/45/2024-06-15:14-00/1477.ts"_s);

    // Addresses a mode cannot build from.
    row("xc, .ts live", {}, u"catchup=\"xc\""_s, u"http://xc.example.net/live/alice/secret/1477.ts"_s, {}, R::NotRecognised);
    // A live address ending in .ts for the row above, a query with no "=", no path segment before
    // the file, or a mode that needs a source without one: each gives NotRecognised.
    row("flussonic, query without =", {}, u"catchup=\"flussonic\""_s, u"http://fs.example.net/ch7/index.m3u8?abc"_s, {},
        R::NotRecognised);
    row("flussonic, no path", {}, u"catchup=\"flussonic\""_s, u"http://fs.example.net/index.m3u8"_s, {}, R::NotRecognised);
    row("append without a source", {}, u"catchup=\"append\""_s, u"http://h/live.ts"_s, {}, R::NotRecognised);
    row("default without a source", {}, u"catchup=\"default\""_s, u"http://h/live.ts"_s, {}, R::NotRecognised);

    // Where the attributes stand.
    row("no catch-up", {}, u"tvg-id=\"x\""_s, u"http://h/live.ts"_s, {}, R::NoCatchup);
    // No catch-up attribute gives NoCatchup, and so does an unknown catchup value even when
    // catchup-type names a known mode.
    row("unknown mode", {}, u"catchup=\"magic\" catchup-type=\"shift\""_s, u"http://h/live.ts"_s, {}, R::NoCatchup);
    // catchup-type alone is read as the mode.
    row("catchup-type alone", {}, u"catchup-type=\"shift\""_s, u"http://h/live.ts"_s,
        u"http://h/live.ts?utc=1718452800&lutc=1718461800"_s);
    // The mode is read regardless of case and without quotes.
    row("mode in any case, unquoted", {}, u"catchup=Shift"_s, u"http://h/live.ts"_s,
        u"http://h/live.ts?utc=1718452800&lutc=1718461800"_s);
    // The header's mode combines with the channel's own source.
    row("header mode, channel source", u" catchup=\"default\""_s, u"catchup-source=\"http://a/{utc}.ts\""_s,
        u"http://h/live.ts"_s, u"http://a/1718452800.ts"_s);
    // Channel attributes win over the header's, for the source here and for the mode in the next
    // row.
    row("channel source over the header's", u" catchup=\"append\" catchup-source=\"?h={utc}\""_s,
        u"catchup-source=\"?c={utc}\""_s, u"http://h/live.ts"_s, u"http://h/live.ts?c=1718452800"_s);
    row("channel mode over the header's", u" catchup=\"append\" catchup-source=\"?h={utc}\""_s, u"catchup=\"shift\""_s,
        u"http://h/live.ts"_s, u"http://h/live.ts?utc=1718452800&lutc=1718461800"_s);
    // timeshift="1" acts as shift.
    row("legacy timeshift", {}, u"timeshift=\"1\""_s, u"http://h/live.ts"_s,
        u"http://h/live.ts?utc=1718452800&lutc=1718461800"_s);
    // Shift never uses a source, even when one is given.
    row("shift ignores a source", {}, u"catchup=\"shift\" catchup-source=\"http://x/{utc}\""_s, u"http://h/live.ts"_s,
        u"http://h/live.ts?utc=1718452800&lutc=1718461800"_s);
    // catchup-correction is in hours: 2 moves utc back 7200 s, 1718452800 − 7200 = 1718445600,
    // while lutc stays kNow.
    row("correction moves the start back", {}, u"catchup=\"shift\" catchup-correction=\"2\""_s, u"http://h/live.ts"_s,
        u"http://h/live.ts?utc=1718445600&lutc=1718461800"_s);

    // Protocol options after "|".
    row("options stay at the end", {}, u"catchup=\"shift\""_s, u"http://h/live.ts?a=1|User-Agent=tv"_s,
        u"http://h/live.ts?a=1&utc=1718452800&lutc=1718461800|User-Agent=tv"_s);
    // Options after "|" are split off first and put back after whatever was added, query or
    // appended source.
    row("options after an appended source", {}, u"catchup=\"append\" catchup-source=\"?s={utc}\""_s,
        u"http://h/live.ts|Referer=http://r/"_s, u"http://h/live.ts?s=1718452800|Referer=http://r/"_s);
    // A whole source address keeps its own options and drops the live address's; the next row
    // shows it takes the live ones when it has none.
    row("a whole source keeps its own options", {}, u"catchup=\"default\" catchup-source=\"http://a/{utc}.ts|Referer=x\""_s,
        u"http://h/live.ts|User-Agent=tv"_s, u"http://a/1718452800.ts|Referer=x"_s);
    row("a whole source takes the live options", {}, u"catchup=\"default\" catchup-source=\"http://a/{utc}.ts\""_s,
        u"http://h/live.ts|User-Agent=tv"_s, u"http://a/1718452800.ts|User-Agent=tv"_s);

    // Every placeholder, each written twice.
    row("placeholders", {},
        u"catchup=\"default\" catchup-source=\"http://a/?a=${start}${start}&b=${end}&c=${now}${timestamp}&d=${duration}&e={duration:60}"
        "&f=${offset}&g={offset:60}&h={Y}{m}{d}{H}{M}{S}{Y}&i=${start:Y-m-d}&j=${end:H:M}&k={lutc:HMS}"
        "&l=${(b)timestamp}&m=${(e)yyyy-MM-dd HH:mm:ss|UTC}&n={(b)YmdHM}&o=${yyyy}${MM}${dd}${HH}${mm}${ss}"
        "&p={start}{end}{now}{offset}&q={unknown}${x}{duration:0}\""_s,
        u"http://h/live.ts"_s,
        u"http://a/?a=17184528001718452800&b=1718455500&c=17184618001718461800&d=2700&e=45&f=9000&g=150"
        "&h=202406151400002024&i=2024-06-15&j=14:45&k=163000&l=1718452800&m=2024-06-15 12:45:00&n=202406151400"
        "&o=20240615140000&p=1718452800171845550017184618009000&q={unknown}${x}{duration:0}"_s);

    // The archive's window: started no earlier than now minus the days, and not in the future.
    const QString shift = u"#EXTM3U\n#EXTINF:-1 catchup=\"shift\" catchup-days=\"2\",Ch\nhttp://h/l.ts\n"_s;
    // 2 × 86400 = 172800 seconds of archive from catchup-days="2".
    const qint64 twoDays = 2 * 86400;
    // The window includes its first second: a start exactly 172800 s before kNow is accepted.
    QTest::addRow("first second of the days") << shift << east2 << kNow - twoDays << kNow - twoDays + 60 << kNow << qint64(0)
                                              << u"http://h/l.ts?utc=%1&lutc=%2"_s.arg(kNow - twoDays).arg(kNow) << 0;
    // One second earlier is refused as OutsideDays.
    QTest::addRow("a second before the days") << shift << east2 << kNow - twoDays - 1 << kNow << kNow << qint64(0) << QString()
                                              << int(R::OutsideDays);
    // catchup-days on the header applies to a channel whose mode is its own: one day, so a start
    // 86460 s back is refused.
    QTest::addRow("header days without a header source")
        << u"#EXTM3U catchup-days=\"1\"\n#EXTINF:-1 catchup=\"shift\",Ch\nhttp://h/l.ts\n"_s << east2 << kNow - 86400 - 60
        << kNow << kNow << qint64(0) << QString() << int(R::OutsideDays);
    // Without catchup-days the window is five days: 432001 s back is refused.
    QTest::addRow("five days by default") << u"#EXTM3U\n#EXTINF:-1 catchup=\"shift\",Ch\nhttp://h/l.ts\n"_s << east2
                                          << kNow - 5 * 86400 - 1 << kNow << kNow << qint64(0) << QString() << int(R::OutsideDays);
    // A programme starting 60 s after now gives NotStarted.
    QTest::addRow("not started") << shift << east2 << kNow + 60 << kNow + 600 << kNow << qint64(0) << QString()
                                 << int(R::NotStarted);
    // A programme begun two seconds ago gives the plain live address with no refusal, not an
    // archive address.
    QTest::addRow("just started: live") << shift << east2 << kNow - 2 << kNow + 600 << kNow << qint64(0)
                                        << u"http://h/l.ts"_s << 0;
    // A programme still on lasts until now; an unknown end gives an hour.
    const QString span = u"#EXTM3U\n#EXTINF:-1 catchup=\"append\" catchup-source=\"?s={utc}&d={duration}\",Ch\nhttp://h/l.ts\n"_s;
    // The archive is cut at now: d = kNow − (kNow − 600) = 600, not the 1800 s scheduled.
    QTest::addRow("still on") << span << east2 << kNow - 600 << kNow + 1200 << kNow << qint64(0)
                              << u"http://h/l.ts?s=%1&d=600"_s.arg(kNow - 600) << 0;
    // A stop equal to the start counts as no end, and the duration becomes 3600.
    QTest::addRow("no end") << span << east2 << kStart << kStart << kNow << qint64(0) << u"http://h/l.ts?s=%1&d=3600"_s.arg(kStart)
                            << 0;
    // A seek starts the archive later and shortens it.
    QTest::addRow("seek, shift") << shift << east2 << kStart << kStop << kNow << qint64(600)
                                 << u"http://h/l.ts?utc=%1&lutc=%2"_s.arg(kStart + 600).arg(kNow) << 0;
    // A seek of 600 s moves utc to kStart + 600 in the shift row above, and here shrinks the
    // relative offset to 9000 − 600 = 8400.
    QTest::addRow("seek, relative") << u"#EXTM3U\n#EXTINF:-1 catchup=\"flussonic\",Ch\nhttp://f/c/index.m3u8\n"_s << east2
                                    << kStart << kStop << kNow << qint64(600) << u"http://f/c/timeshift_rel-8400.m3u8"_s << 0;
    // s = kStart + 600 and d = 2700 − 600 = 2100.
    QTest::addRow("seek, window") << span << east2 << kStart << kStop << kNow << qint64(600)
                                  << u"http://h/l.ts?s=%1&d=2100"_s.arg(kStart + 600) << 0;
    // Local dates follow the system's zone.
    QTest::addRow("local dates in UTC") << u"#EXTM3U\n#EXTINF:-1 catchup=\"xc\",Ch\nhttp://x/u/p/9\n"_s << QByteArray("UTC0")
                                        << kStart << kStop << kNow << qint64(0)
                                        << u"http://x/timeshift/u/p/45/2024-06-15:12-00/9.ts"_s << 0;
    // XST+5 is five hours behind UTC, so 12:00 UTC gives 07-00, where the UTC0 row above gives
    // 12-00.
    QTest::addRow("local dates west") << u"#EXTM3U\n#EXTINF:-1 catchup=\"xc\",Ch\nhttp://x/u/p/9\n"_s << QByteArray("XST+5")
                                      << kStart << kStop << kNow << qint64(0)
                                      << u"http://x/timeshift/u/p/45/2024-06-15:07-00/9.ts"_s << 0;
    // The vod mode needs a catchup-id; without one the refusal is NoCatchupId.
    QTest::addRow("vod without a catchup-id")
        << u"#EXTM3U\n#EXTINF:-1 catchup=\"vod\",Ch\nhttp://h/l.ts\n"_s << east2 << kStart << kStop << kNow << qint64(0)
        << QString() << int(R::NoCatchupId);
}

// Archive addresses as the player builds them, from the list as it is stored beside the
// channels (read, kept as JSON, read back).
void PlaylistParserTest::catchup()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, zone);
    QFETCH(qint64, start);
    QFETCH(qint64, stop);
    QFETCH(qint64, now);
    QFETCH(qint64, at);
    QFETCH(QString, url);
    QFETCH(int, refusal);

    // The zone is set before building, for the local-time formats, and restored when the slot
    // ends.
    const ZoneScope scope(zone);
    const PlaylistGuideTags read = PlaylistGuideTags::read(list, english());
    // Tags go through toJson and fromJson first, so the stored form, not the one just read, must
    // keep every catch-up attribute.
    const PlaylistGuideTags stored
        = PlaylistGuideTags::fromJson(QJsonDocument::fromJson(read.toJson().toUtf8()).object());
    const QList<ChannelList> groups = PlaylistParser::_getChannels(list, english());
    // Every row holds exactly one channel, Ch in group G.
    QCOMPARE(groups.size(), 1);
    const Channel &channel = groups[0].channels[0];
    const CatchupAddress::Result result = CatchupAddress::build(
        stored.catchupOf(stored.tagsOf(channel.group, channel.name)), channel.urls[0], {start, stop, {}}, now, at);
    QCOMPARE(int(result.refusal), refusal);
    // A refused row expects an empty url.
    QCOMPARE(result.url, url);
    // The stored channel list is the same as without catch-up.
    QVERIFY(!PlaylistParser::storedJson(list, english()).contains(u"catchup"_s));
}

// tarvix-playlist --catchup prints the address the player opens, or says in one line why
// there is none.
void PlaylistParserTest::catchupTool()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"list.m3u"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // PL appears twice, and the first address is the one used; XC's live address ends in .ts,
    // which the earlier rows refuse as NotRecognised.
    f.write(R"(#EXTM3U catchup="append" catchup-source="?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}"
#EXTINF:-1 group-title="A",PL
http://iptv.example.net/PLTV/88/index.m3u8
#EXTINF:-1 group-title="A",PL
http://backup/index.m3u8
#EXTINF:-1 catchup="xc",XC
http://xc.example.net/live/alice/secret/1477.ts
)");
    f.close();
    const auto run = [&](const QStringList &args, QByteArray *out, QByteArray *err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TZ is set for the child only, so the tool formats local times under XST-2 while this
        // process keeps its own zone.
        env.insert(u"TZ"_s, u"XST-2"_s);
        p.setProcessEnvironment(env);
        // The list file comes last, after the options.
        p.start(QStringLiteral(TARVIX_PLAYLIST_BIN), args + QStringList{f.fileName()});
        if (!p.waitForFinished(10000))
            return -1;
        *out = p.readAllStandardOutput();
        *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // --start, --end and --now give the common programme in seconds.
    const QStringList programme{u"--start"_s, QString::number(kStart), u"--end"_s, QString::number(kStop), u"--now"_s,
                                QString::number(kNow)};
    QByteArray out;
    QByteArray err;
    QCOMPARE(run(QStringList{u"--catchup"_s, u"PL"_s} + programme, &out, &err), 0);
    // The header's append source on a query-less address: ?playseek= with the local start 140000
    // and end 144500 under XST-2.
    QCOMPARE(out, QByteArray("http://iptv.example.net/PLTV/88/index.m3u8?playseek=20240615140000-20240615144500\n"));
    QCOMPARE(run(QStringList{u"--catchup"_s, u"XC"_s} + programme, &out, &err), 1);
    QCOMPARE(out, QByteArray());
    QCOMPARE(err.count('\n'), 1);
    // The one-line reason says the address cannot be built, and nothing goes to standard output.
    QVERIFY2(err.contains("cannot build"), err.constData());
    // A start at second 1 of the epoch lies far outside the catch-up days before kNow.
    QCOMPARE(run({u"--catchup"_s, u"PL"_s, u"--start"_s, u"1"_s, u"--end"_s, u"2"_s, u"--now"_s, QString::number(kNow)}, &out,
                 &err),
             1);
    QVERIFY2(err.contains("catch-up days"), err.constData());
    // An unknown channel name fails with one line on standard error.
    QCOMPARE(run(QStringList{u"--catchup"_s, u"Nobody"_s} + programme, &out, &err), 1);
    QCOMPARE(err.count('\n'), 1);
    // Leaving out --end and --now is a usage error, code 2.
    QCOMPARE(run({u"--catchup"_s, u"PL"_s, u"--start"_s, u"1"_s}, &out, &err), 2);
}

TARVIX_TEST_GUILESS_MAIN(PlaylistParserTest)
#include "test_playlist_parser.moc"
