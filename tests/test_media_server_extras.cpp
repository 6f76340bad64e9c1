/*
 * Checks how media server replies become skippable segments and seek thumbnails: segment lists and
 * chapter markers become sorted segments in milliseconds, a watch offers each segment once per
 * entry, trickplay descriptions are picked and mapped to tile cells, and BIF archives are read or
 * refused. Small helpers turn segments into comparable text and build BIF bytes by hand. The
 * loopback server then serves both dialects to the API and to the separate check tool, and each
 * request it logged is inspected afterwards.
 */
#include "core/MediaSegments.h"
#include "core/MediaServerApi.h"
#include "core/Trickplay.h"
#include "support/LoopbackMediaServer.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using Dialect = LoopbackMediaServer::Dialect;

// Registers the dialect enum with the meta-type system so QTest columns and QFETCH can carry it.
Q_DECLARE_METATYPE(Dialect)

namespace {

// Invalid or non-object text yields an empty object, which the parsers must handle like any reply
// without data.
QJsonObject json(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// "kind start-end", the end left empty for a segment that runs to the end.
QStringList lines(const QList<MediaSegments::Segment> &segments)
{
    QStringList out;
    // Uses the segment's optional end: an absent end prints nothing after the dash.
    for (const auto &s : segments)
        out << MediaSegments::kindName(s.kind) + u' ' + QString::number(s.startMs) + u'-'
                + (s.endMs ? QString::number(*s.endMs) : QString());
    return out;
}

// Appends the value as four little-endian bytes, the byte order the BIF fields are written in.
void word(QByteArray &bytes, quint32 value)
{
    char w[4];
    qToLittleEndian(value, w);
    bytes.append(w, 4);
}

// A BIF file: header with count and multiplier, then the index entries as given (timestamp,
// offset) and the data.
QByteArray bif(quint32 count, quint32 multiplier, const QList<std::pair<quint32, quint32>> &index,
               const QByteArray &data)
{
    // The 8-byte signature; a test case overwrites one byte of it to make a file that is not a
    // BIF.
    QByteArray bytes("\x89" "BIF\r\n\x1a\n", 8);
    // The word after the signature is written as zero in every file built here.
    word(bytes, 0);
    word(bytes, count);
    word(bytes, multiplier);
    // Pads the header to 64 bytes: 8 signature bytes, three 4-byte words, then 44 zero bytes.
    bytes.append(44, '\0');
    // Each index entry is 8 bytes, a timestamp followed by an offset, so four entries end at byte
    // 96.
    for (const auto &[time, offset] : index) {
        word(bytes, time);
        word(bytes, offset);
    }
    // The image data starts right after the index, which is why the offsets below are counted from
    // 64 + 4 * 8.
    return bytes + data;
}

} // namespace

// Skippable segments and seek thumbnails: reading both servers' forms, the cell arithmetic,
// the BIF reader against hostile files, and the requests against the loopback server.
class MediaServerExtrasTest final : public QObject {
    Q_OBJECT

private slots:
    void segmentList_data();
    void segmentList();
    void chapterMarkers_data();
    void chapterMarkers();
    void watchOffersEachEntryOnce();
    void trickplayWidth_data();
    void trickplayWidth();
    void cells_data();
    void cells();
    void bifArchive_data();
    void bifArchive();
    void fromTheServer_data();
    void fromTheServer();
    void tool_data();
    void tool();
};

void MediaServerExtrasTest::segmentList_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("segments");
    // Ticks are 10,000 per millisecond, so 1200000000 ticks becomes 120000 ms; Outro is reported
    // as credits.
    QTest::addRow("intro and outro, ticks to ms")
        << uR"({"Items":[{"Id":"a","ItemId":"b","Type":"Intro","StartTicks":1200000000,"EndTicks":1850000000},
                         {"Id":"c","ItemId":"b","Type":"Outro","StartTicks":25500000000,"EndTicks":26400000000}],
               "TotalRecordCount":2,"StartIndex":0})"_s
        << QStringList{u"intro 120000-185000"_s, u"credits 2550000-2640000"_s};
    // Numeric type 3 is read as recap and 1 is dropped; the lowercase "intro" still counts, so
    // kind names match in any case.
    QTest::addRow("names in any case, numbers; preview, commercial, unknown left out")
        << uR"({"Items":[{"Type":3,"StartTicks":0,"EndTicks":300000000},{"Type":"Preview","StartTicks":10,"EndTicks":20},
                         {"Type":1,"StartTicks":10,"EndTicks":20},{"Type":"Unknown","StartTicks":10,"EndTicks":20},
                         {"Type":"intro","StartTicks":400000000,"EndTicks":900000000}]})"_s
        << QStringList{u"recap 0-30000"_s, u"intro 40000-90000"_s};
    // Dropped entries: zero length, negative start, a start given as text, a missing end and a
    // non-object; the survivors come out sorted by start, recap first.
    QTest::addRow("broken entries left out, the rest sorted")
        << uR"({"Items":[{"Type":"Outro","StartTicks":900000000,"EndTicks":950000000},
                         {"Type":"Intro","StartTicks":50000000,"EndTicks":50000000},
                         {"Type":"Intro","StartTicks":-10,"EndTicks":50000000},
                         {"Type":"Intro","StartTicks":"5","EndTicks":50000000},
                         {"Type":"Intro","StartTicks":10000000},"junk",
                         {"Type":"Recap","StartTicks":10000000,"EndTicks":20000000}]})"_s
        << QStringList{u"recap 1000-2000"_s, u"credits 90000-95000"_s};
    // An Items value that is an object rather than an array yields no segments.
    QTest::addRow("empty, no Items, Items not a list")
        << uR"({"Items":{"Type":"Intro"}})"_s << QStringList();
}

void MediaServerExtrasTest::segmentList()
{
    QFETCH(QString, reply);
    // Parses the reply and compares its text form with the expected lines.
    QTEST(lines(MediaSegments::fromSegmentList(json(reply))), "segments");
}

void MediaServerExtrasTest::chapterMarkers_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("segments");
    // Builds one chapter at a whole number of seconds, converting to ticks at 10,000,000 per
    // second.
    const auto chapter = [](const QString &marker, qint64 seconds) {
        return uR"({"StartPositionTicks":%1,"Name":"x","MarkerType":"%2","ChapterIndex":0})"_s
            .arg(seconds * 10000000).arg(marker);
    };
    // The plain Chapter marker is ignored; credits end at RunTimeTicks, 30000000000 / 10000 =
    // 3000000 ms.
    QTest::addRow("intro, credits to the run time")
        << u"{\"RunTimeTicks\":30000000000,\"Chapters\":[%1,%2,%3,%4]}"_s.arg(
               chapter(u"Chapter"_s, 0), chapter(u"IntroStart"_s, 5), chapter(u"IntroEnd"_s, 65),
               chapter(u"CreditsStart"_s, 2900))
        << QStringList{u"intro 5000-65000"_s, u"credits 2900000-3000000"_s};
    // With no RunTimeTicks the credits end stays empty.
    QTest::addRow("credits without a run time run to the end")
        << u"{\"Chapters\":[%1]}"_s.arg(chapter(u"CreditsStart"_s, 100)) << QStringList{u"credits 100000-"_s};
    // The IntroEnd at 10 s comes before the start at 20 s, and no end follows, so no intro is
    // produced.
    QTest::addRow("an IntroEnd before the start ends nothing; none after it: no intro")
        << u"{\"Chapters\":[%1,%2]}"_s.arg(chapter(u"IntroEnd"_s, 10), chapter(u"IntroStart"_s, 20)) << QStringList();
    // Markers are matched by time, not by their position in the list.
    QTest::addRow("markers out of order")
        << u"{\"Chapters\":[%1,%2]}"_s.arg(chapter(u"IntroEnd"_s, 90), chapter(u"IntroStart"_s, 30))
        << QStringList{u"intro 30000-90000"_s};
    QTest::addRow("plain chapters, no chapters") << u"{\"Chapters\":[%1]}"_s.arg(chapter(u"Chapter"_s, 0))
                                                 << QStringList();
}

void MediaServerExtrasTest::chapterMarkers()
{
    QFETCH(QString, item);
    QTEST(lines(MediaSegments::fromChapters(json(item))), "segments");
}

// The button comes once as playback enters a segment, not again while it stays there (so a
// dismissed one stays away), and again after playback left it and came back.
void MediaServerExtrasTest::watchOffersEachEntryOnce()
{
    using MediaSegments::Kind;
    MediaSegments::Watch watch;
    // The intro's end equals the recap's start, so at 5000 ms playback moves straight from one
    // into the other; credits have no end.
    watch.reset({{Kind::Intro, 1000, 5000}, {Kind::Recap, 5000, 8000}, {Kind::Credits, 20000, std::nullopt}});
    QStringList seen;
    // Positions move forward, then jump back to 3000 to check that re-entering the intro offers it
    // again.
    for (qint64 at : {0, 1000, 2000, 4999, 5000, 6000, 9000, 3000, 3500, 20000, 99999}) {
        const auto entered = watch.entered(at);
        seen << (entered ? MediaSegments::kindName(entered->kind) : u"-"_s);
    }
    // 2000 and 4999 stay in the intro and offer nothing; 5000 offers recap; 9000 is outside every
    // segment; 3000 offers intro once more; 99999 stays in the open-ended credits.
    QCOMPARE(seen, (QStringList{u"-"_s, u"intro"_s, u"-"_s, u"-"_s, u"recap"_s, u"-"_s, u"-"_s, u"intro"_s, u"-"_s,
                                u"credits"_s, u"-"_s}));
    // The last position is still inside the credits, which have no end, so a current segment
    // remains.
    QVERIFY(watch.current());
}

void MediaServerExtrasTest::trickplayWidth_data()
{
    QTest::addColumn<QString>("trickplay");
    QTest::addColumn<int>("width");   // 0: none
    QTest::addColumn<QString>("source");
    // Builds one width entry keyed by its width, with height w * 9 / 16; a later duplicate key in
    // extra overrides the default member.
    const auto width = [](int w, const QString &extra = QString()) {
        return uR"("%1":{"Width":%1,"Height":%2,"TileWidth":10,"TileHeight":10,"ThumbnailCount":264,"Interval":10000%3})"_s
            .arg(w).arg(w * 9 / 16).arg(extra);
    };
    // Distances from 320 are 160, 160 and 20, so 300 wins.
    QTest::addRow("the nearest 320") << u"{\"ms\":{%1,%2,%3}}"_s.arg(width(160), width(480), width(300)) << 300 << u"ms"_s;
    // 220 and 420 are both 100 from 320; the larger is chosen.
    QTest::addRow("a tie takes the larger") << u"{\"ms\":{%1,%2}}"_s.arg(width(220), width(420)) << 420 << u"ms"_s;
    // The asked source "ms" is absent, so the entries under "item" are used and that id is
    // reported as the source.
    QTest::addRow("the item's own source when the asked one is not there")
        << u"{\"other\":{%1},\"item\":{%2}}"_s.arg(width(320), width(640)) << 640 << u"item"_s;
    // Each rejection case has a single width, so refusing it leaves no description at all.
    QTest::addRow("zero member rejected") << u"{\"ms\":{%1}}"_s.arg(width(320, u",\"Interval\":0"_s)) << 0 << QString();
    QTest::addRow("negative member rejected")
        << u"{\"ms\":{%1}}"_s.arg(width(320, u",\"ThumbnailCount\":-4"_s)) << 0 << QString();
    QTest::addRow("text member rejected") << u"{\"ms\":{%1}}"_s.arg(width(320, u",\"TileWidth\":\"10\""_s)) << 0
                                          << QString();
    QTest::addRow("a tile too large to draw rejected")
        << u"{\"ms\":{%1}}"_s.arg(width(320, u",\"TileWidth\":100000"_s)) << 0 << QString();
    QTest::addRow("none generated") << u"{}"_s << 0 << QString();
}

void MediaServerExtrasTest::trickplayWidth()
{
    QFETCH(QString, trickplay);
    QFETCH(int, width);
    // Wraps the fixture in an item object and asks for source "ms" with "item" as the fallback.
    const auto info = Trickplay::fromItem(json(u"{\"Trickplay\":"_s + trickplay + u'}'), u"ms"_s, u"item"_s);
    QCOMPARE(info ? info->width : 0, width);
    if (info)
        QTEST(info->mediaSourceId, "source");
}

void MediaServerExtrasTest::cells_data()
{
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<int>("tile");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addRow("first tile, first cell") << qint64(0) << 0 << 0 << 0;
    QTest::addRow("just before the second thumbnail") << qint64(9999) << 0 << 0 << 0;
    // 1425000 / 10000 = thumbnail 142; 100 per tile gives tile 1, cell 42, column 2 (x = 2 * 320)
    // and row 4 (y = 4 * 180).
    QTest::addRow("worked example") << qint64(1425000) << 1 << 640 << 720;
    // Thumbnail 263 of 264: tile 2, cell 63, column 3 and row 6; that tile holds only 64 cells.
    QTest::addRow("last thumbnail, in the padded last tile") << qint64(2635000) << 2 << 960 << 1080;
    // The index is clamped to the last thumbnail, 263.
    QTest::addRow("past the end shows the last") << qint64(99999999) << 2 << 960 << 1080;
    // A negative position clamps to thumbnail 0.
    QTest::addRow("before the start shows the first") << qint64(-5000) << 0 << 0 << 0;
}

void MediaServerExtrasTest::cells()
{
    QFETCH(qint64, positionMs);
    // A 10 by 10 tile of 320 by 180 thumbnails, 264 in all, one every 10000 ms.
    const Trickplay::Info info{320, 180, 10, 10, 264, 10000, u"ms"_s};
    const Trickplay::Cell cell = Trickplay::cellAt(info, positionMs);
    QTEST(cell.tile, "tile");
    QTEST(cell.x, "x");
    QTEST(cell.y, "y");
    QCOMPARE(cell.width, 320);
    QCOMPARE(cell.height, 180);
}

void MediaServerExtrasTest::bifArchive_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");   // -1: refused
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QByteArray>("image");
    // Offset of the first image byte: the 64-byte header plus four 8-byte index entries.
    const quint32 data = 64 + 4 * 8;
    // Images of 2, 3 and 4 bytes at offsets 0, 2 and 5; the fourth entry's offset marks where the
    // last image ends.
    const QList<std::pair<quint32, quint32>> three{{0, data}, {10, data + 2}, {20, data + 5}, {0xFFFFFFFF, data + 9}};
    const QByteArray images("AABBBCCCC");
    // Times 0, 10 and 20 times 1000 ms; at 19999 ms the one at 10000 ms applies.
    QTest::addRow("the last image at or before the position")
        << bif(3, 1000, three, images) << 3 << qint64(19999) << QByteArray("BBB");
    // A zero multiplier behaves like 1000, so 20000 ms reaches the third image.
    QTest::addRow("multiplier 0 counts seconds") << bif(3, 0, three, images) << 3 << qint64(20000) << QByteArray("CCCC");
    // 10 * 500 = 5000 ms, the second image exactly.
    QTest::addRow("a multiplier of its own") << bif(3, 500, three, images) << 3 << qint64(5000) << QByteArray("BBB");
    // A position of 2^40 ms is far beyond the last time and still returns the last image.
    QTest::addRow("past the end: the last") << bif(3, 1000, three, images) << 3 << (qint64(1) << 40) << QByteArray("CCCC");
    const QList<std::pair<quint32, quint32>> late{{5, data}, {10, data + 2}, {20, data + 5}, {0xFFFFFFFF, data + 9}};
    // The first image starts at 5 * 1000 = 5000 ms, so nothing is shown at 4000.
    QTest::addRow("before the first image: none") << bif(3, 1000, late, images) << 3 << qint64(4000) << QByteArray();
    // The count claims far more entries than the bytes hold, and the read must fail instead of
    // reserving room for them.
    QTest::addRow("a huge count is refused without allocating")
        << bif(0xFFFFFFF0, 1000, three, images) << -1 << qint64(0) << QByteArray();
    // The second image would start after the third.
    QTest::addRow("offsets going back are refused")
        << bif(3, 1000, {{0, data}, {10, data + 5}, {20, data + 2}, {0xFFFFFFFF, data + 9}}, images) << -1 << qint64(0)
        << QByteArray();
    // The closing offset points 900 bytes past an image area of 9 bytes.
    QTest::addRow("an offset past the end is refused")
        << bif(3, 1000, {{0, data}, {10, data + 2}, {20, data + 5}, {0xFFFFFFFF, data + 900}}, images) << -1
        << qint64(0) << QByteArray();
    // 0xFFFFFFFE times 0xFFFFFFFF exceeds the range of qint64, so the time cannot be held in
    // milliseconds.
    QTest::addRow("a time past what a position holds is refused")
        << bif(3, 0xFFFFFFFF, {{0, data}, {10, data + 2}, {0xFFFFFFFE, data + 5}, {0xFFFFFFFF, data + 9}}, images) << -1
        << qint64(0) << QByteArray();
    // Offset 8 falls inside the header, before the image data.
    QTest::addRow("an offset inside the index is refused")
        << bif(3, 1000, {{0, 8}, {10, data + 2}, {20, data + 5}, {0xFFFFFFFF, data + 9}}, images) << -1 << qint64(0)
        << QByteArray();
    // Time 30 is followed by 20.
    QTest::addRow("times going back are refused")
        << bif(3, 1000, {{0, data}, {30, data + 2}, {20, data + 5}, {0xFFFFFFFF, data + 9}}, images) << -1 << qint64(0)
        << QByteArray();
    QByteArray wrongMagic = bif(3, 1000, three, images);
    wrongMagic[1] = 'X';
    QTest::addRow("not a BIF") << wrongMagic << -1 << qint64(0) << QByteArray();
    // 40 bytes stop short of the 64-byte header.
    QTest::addRow("cut short in the header") << bif(3, 1000, three, images).left(40) << -1 << qint64(0) << QByteArray();
    // A count of zero with only the closing entry at 64 + 8 is refused as an archive with no
    // images.
    QTest::addRow("no images") << bif(0, 1000, {{0xFFFFFFFF, 72}}, {}) << -1 << qint64(0) << QByteArray();
}

void MediaServerExtrasTest::bifArchive()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(qint64, at);
    // A refused file gives no archive and is compared as a count of -1.
    const auto archive = Trickplay::BifArchive::read(bytes);
    QCOMPARE(archive ? archive->count() : -1, count);
    if (archive)
        QTEST(archive->imageAt(at), "image");
}

void MediaServerExtrasTest::fromTheServer_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addRow("Emby") << Dialect::Emby;
    QTest::addRow("Jellyfin") << Dialect::Jellyfin;
}

// Each server in its own form: the segments (Emby has no recap marker), Jellyfin's trickplay
// description at the width nearest 320 with a tile whose cell holds the thumbnail, Emby's BIF
// archive with one JPEG per thumbnail.
void MediaServerExtrasTest::fromTheServer()
{
    QFETCH(Dialect, dialect);
    LoopbackMediaServer server(dialect);
    server.populate(2);
    const QString id = server.idOf(u"Movie 0001"_s);
    server.setSegments(id, {{u"Recap"_s, 0, 4000}, {u"Intro"_s, 5000, 20000}, {u"Preview"_s, 30000, 40000},
                            {u"Outro"_s, 90000, 110000}});
    // Eleven thumbnails 10000 ms apart, on 3 by 3 tiles for Jellyfin.
    server.setThumbnails(id, 11, 10000, 3);
    QVERIFY(server.start());
    const MediaServerApi api(server.signedInSource());
    QObject context;

    QList<MediaSegments::Segment> segments;
    bool answered = false;
    api.segments(id, &context, [&](const MediaServerApi::Outcome &outcome, const QList<MediaSegments::Segment> &s) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.reason));
        segments = s;
        answered = true;
    });
    // The API answers asynchronously, so QTRY_VERIFY spins the event loop until the callback has
    // run.
    QTRY_VERIFY(answered);
    if (dialect == Dialect::Jellyfin) {
        QCOMPARE(lines(segments), (QStringList{u"recap 0-4000"_s, u"intro 5000-20000"_s, u"credits 90000-110000"_s}));
        // Exactly one segment request was made for this item.
        QCOMPARE(server.requests(u"/MediaSegments/"_s + id).size(), 1);
    } else {
        // The credits end where the item does; this one tells no run time.
        QCOMPARE(lines(segments), (QStringList{u"intro 5000-20000"_s, u"credits 90000-"_s}));
        QVERIFY(server.requests(u"/Users/"_s + server.userId() + u"/Items/"_s + id).size() == 1);
    }

    if (dialect == Dialect::Jellyfin) {
        std::optional<Trickplay::Info> info;
        answered = false;
        api.trickplay(id, id, &context, [&](const MediaServerApi::Outcome &outcome, const std::optional<Trickplay::Info> &i) {
            QVERIFY(outcome.ok());
            info = i;
            answered = true;
        });
        QTRY_VERIFY(answered);
        // Eleven thumbnails with nine per tile need tiles 0 and 1.
        QVERIFY(info == (Trickplay::Info{320, 180, 3, 3, 11, 10000, id}));
        // Thumbnail 10 is the second cell of tile 1, the last (padded) one.
        const Trickplay::Cell cell = Trickplay::cellAt(*info, 105000);
        // 105000 / 10000 = thumbnail 10, cell 1 of tile 1: column 1 (x = 320), row 0.
        QCOMPARE(cell, (Trickplay::Cell{1, 320, 0, 320, 180}));
        const QUrl url(api.trickplayTileUrl(id, info->mediaSourceId, 320, cell.tile));
        QCOMPARE(url.path(), u"/Videos/%1/Trickplay/320/1.jpg"_s.arg(id));
        QCOMPARE(url.query(), u"mediaSourceId="_s + id);
        const QImage tile = QImage::fromData(server.trickplayTile(id, 1), "JPEG");
        // A full 3 by 3 tile even though tile 1 holds only two thumbnails.
        QCOMPARE(tile.size(), QSize(960, 540));
        // No third tile exists, so the server returns nothing for tile 2.
        QCOMPARE(server.trickplayTile(id, 2), QByteArray());
        return;
    }
    std::shared_ptr<Trickplay::BifArchive> archive;
    answered = false;
    api.bif(id, 320, &context, [&](const MediaServerApi::Outcome &outcome, const std::shared_ptr<Trickplay::BifArchive> &a) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.reason));
        archive = a;
        answered = true;
    });
    QTRY_VERIFY(answered);
    QVERIFY(archive);
    // Each of the 11 BIF entries is one thumbnail; entry 10 sits at 10 * 10000 ms.
    QCOMPARE(archive->count(), 11);
    QCOMPARE(archive->timeMs(10), 100000);
    // Each image in the archive decodes on its own as a single 320 by 180 JPEG.
    QCOMPARE(QImage::fromData(archive->imageAt(105000), "JPEG").size(), QSize(320, 180));
    const auto bifRequests = server.requests(u"/Videos/"_s + id + u"/index.bif"_s);
    QCOMPARE(bifRequests.size(), 1);
    QCOMPARE(bifRequests[0].queryValue(u"Width"_s), u"320"_s);
    // The Emby dialect serves its requests under the /emby/ prefix.
    QVERIFY(bifRequests[0].path.startsWith(u"/emby/"_s));
    // No thumbnails: a 404, reported as a failure, never as an empty archive.
    answered = false;
    api.bif(server.idOf(u"Movie 0002"_s), 320, &context, [&](const MediaServerApi::Outcome &outcome,
                                                           const std::shared_ptr<Trickplay::BifArchive> &a) {
        // The callback sees status 404 with no archive rather than an empty one.
        QCOMPARE(outcome.status, 404);
        QVERIFY(!outcome.ok() && !a);
        answered = true;
    });
    QTRY_VERIFY(answered);
}

void MediaServerExtrasTest::tool_data()
{
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("Emby: markers, BIF")
        << Dialect::Emby << QString()
        << QStringList{u"segment\tintro\t5000\t20000"_s, u"segment\tcredits\t90000\t"_s,
                       u"trickplay\t320\t180\t1\t1\t11\t10000"_s};
    QTest::addRow("Jellyfin 10.10: segments, tiles")
        << Dialect::Jellyfin << QString()
        << QStringList{u"segment\trecap\t0\t4000"_s, u"segment\tintro\t5000\t20000"_s,
                       u"segment\tcredits\t90000\t110000"_s, u"trickplay\t320\t180\t3\t3\t11\t10000"_s};
    // A Jellyfin server reporting 10.9 still gives tiles but no segment lines.
    QTest::addRow("Jellyfin 10.9: tiles only")
        << Dialect::Jellyfin << u"10.9.11"_s << QStringList{u"trickplay\t320\t180\t3\t3\t11\t10000"_s};
    // A Jellyfin server reporting 10.8 gives neither kind of line.
    QTest::addRow("Jellyfin 10.8: none") << Dialect::Jellyfin << u"10.8.13"_s << QStringList();
}

// The check tool prints an item's segments and thumbnail description as the player reads them,
// only where the server's version offers them, and asks an old server for none of them.
void MediaServerExtrasTest::tool()
{
    QFETCH(Dialect, dialect);
    QFETCH(QString, version);
    LoopbackMediaServer server(dialect);
    if (!version.isEmpty())
        server.setVersion(version);
    server.populate(2);
    const QString id = server.idOf(u"Movie 0001"_s);
    server.setSegments(id, {{u"Recap"_s, 0, 4000}, {u"Intro"_s, 5000, 20000}, {u"Outro"_s, 90000, 110000}});
    server.setThumbnails(id, 11, 10000, 3);
    QVERIFY(server.start());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool takes its sign-in from the environment, not from its arguments.
    env.insert(u"TARVIX_MEDIASERVER_USER"_s, LoopbackMediaServer::userName);
    env.insert(u"TARVIX_MEDIASERVER_PASSWORD"_s, LoopbackMediaServer::password);
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TARVIX_MEDIASERVER_BIN),
               {dialect == Dialect::Emby ? u"--emby"_s : u"--jellyfin"_s, u"--item"_s, id, server.address()});
    // Waits up to 30000 ms for the tool to exit before reading its output.
    QTRY_VERIFY_WITH_TIMEOUT(tool.state() == QProcess::NotRunning, 30000);
    QCOMPARE(tool.exitCode(), 0);
    QStringList lines;
    // Only the tab-separated segment and trickplay lines are compared; other output is ignored.
    for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"segment\t"_s) || line.startsWith(u"trickplay\t"_s))
            lines << line;
    }
    QTEST(lines, "lines");
    // When a version was set, no request may have touched the segment or BIF endpoints.
    for (const auto &r : server.requests()) {
        const bool extra = r.path.contains(u"MediaSegments"_s) || r.path.contains(u"index.bif"_s);
        QVERIFY2(!extra || version.isEmpty(), qPrintable(r.path));
    }
}

// Runs the tests without creating a GUI application.
TARVIX_TEST_GUILESS_MAIN(MediaServerExtrasTest)
#include "test_media_server_extras.moc"
