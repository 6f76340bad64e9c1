/*
 * Exercises the file-browsing logic with Qt Test: classifying files by extension, filtering and
 * ordering listings, building play, photo and subtitle lists from a listing, re-encoding WebDAV
 * addresses, parsing multistatus bodies, and saving sources through a sealed settings store.
 * Helpers in an anonymous namespace build FolderEntry values and pull names out of Items, so each
 * expectation reads as plain strings. Data-driven tests pair a *_data slot that adds rows with a
 * slot that fetches them by column name. init runs before every test function and gives it a
 * fresh, empty SettingsStore in one shared temporary folder, so stored sources never carry over
 * between tests.
 */
#include "core/FileKinds.h"
#include "core/FolderPlayList.h"
#include "core/LocalFolder.h"
#include "core/SourceStore.h"
#include "core/WebdavAddress.h"
#include "core/WebdavListingParser.h"
#include "core/WebdavServerForm.h"
#include "models/Item.h"
#include "models/NetworkFolder.h"
#include "tool/Formatting.h"
#include "tool/Language.h"
#include "tool/Sealing.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include "support/WiringWarnings.h"


#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using FileKinds::FileKind;
using FileKinds::Origin;

// Registering these enums lets QTest::addColumn and QFETCH carry them as row values in the data
// tables below.
Q_DECLARE_METATYPE(FileKinds::FileKind)
Q_DECLARE_METATYPE(FileKinds::Origin)
Q_DECLARE_METATYPE(WebdavServerForm::Problem)

namespace {

// Builds a plain file entry; by position the fields are path, name, isFolder, isLink, size and
// modified. The path joins folder and name with one slash, the size defaults to 1 and the modified
// time is left invalid.
FolderEntry file(const QString &folder, const QString &name, qint64 size = 1)
{
    return FolderEntry{folder + u'/' + name, name, false, false, size, {}};
}

FolderEntry folder(const QString &parent, const QString &name, bool webdav)
{
    // A WebDAV folder path ends in "/" while a local one does not, so folder("/m", "dir.mp4",
    // true) gives "/m/dir.mp4/" and the same call with false gives "/m/dir.mp4"; the size is
    // always 0.
    return FolderEntry{parent + u'/' + name + (webdav ? u"/"_s : QString()), name, true, false, 0, {}};
}

// One folder as both browsers see it (hidden entries, upper-case extensions, subtitles).
QList<FolderEntry> sampleFolder(const QString &base, bool webdav)
{
    QList<FolderEntry> entries;
    // The order matters: entries[0] is a.mkv, which several tests pass as the chosen file. The set
    // mixes a hidden file, upper-case extensions, four subtitle extensions, a .db suffix after a
    // subtitle name, audio, photos and an unsupported text file.
    for (const QString &name : {u"a.mkv"_s, u"a.srt"_s, u"a.ssa"_s, u"a.sub"_s, u"a.ass"_s, u"B.MKV"_s,
                                u".trailer.mp4"_s, u"movie.srt.db"_s, u"c.mp4"_s, u"song.mp3"_s,
                                u"Zed.flac"_s, u"b.jpg"_s, u"A.PNG"_s, u"notes.txt"_s})
        entries.append(file(base, name));
    // Appended last so that the listing, not the input order, is what puts folders first.
    entries.append(folder(base, u"dir.mp4"_s, webdav));
    return entries;
}

QStringList names(const QList<Item> &items)
{
    QStringList out;
    for (const Item &i : items)
        out.append(*i.name);
    return out;
}

// Titles come out in the order the item holds its subtitles, which is the order the tests compare
// against.
QStringList subtitleTitles(const Item &item)
{
    QStringList out;
    for (const JSubtitle &s : item.subtitles)
        out.append(s.displayTitle);
    return out;
}

} // namespace

// File kinds, listings, play lists, WebDAV addresses and listings, and the saved sources.
class FilesLogicTest final : public QObject {
    Q_OBJECT

private slots:
    void init();

    void kindOf_data();
    void kindOf();
    void areaFilter_data();
    void areaFilter();
    void fileSize_data();
    void fileSize();
    void date();

    void playListsTakeOnlyWhatIsShown();
    void subtitlesByFolderKind();
    void listingOrder_data();
    void listingOrder();
    void indexRules();
    void audioAndPhotoFollowTheShownOrder();
    void webdavUrlsAreEncodedAgain_data();
    void webdavUrlsAreEncodedAgain();
    void credentialText();

    void normalise_data();
    void normalise();
    void serverForm_data();
    void serverForm();

    void listing_data();
    void listing();
    void listingRejectsBrokenBodies_data();
    void listingRejectsBrokenBodies();
    void listingDepthIsBounded();
    void seedListings_data();
    void seedListings();
    void fuzzEntryAcceptsAnything();

    void recordsJson();
    void itemJson();
    void sourcesAddRenameDelete();
    void serverLimit();
    void currentSourceIsACopy();
    void unreadableValuesReadAsNothing();
    void localFolderSource_data();
    void localFolderSource();
    void localListing();
    void oddNamesByTheirBytes();

private:
    // One temporary folder serves the whole test object; each test's store file lives inside it.
    QTemporaryDir m_dir;
    // Replaced in init before every test function, so each test sees an empty store.
    std::unique_ptr<SettingsStore> m_store;
};

void FilesLogicTest::init()
{
    // The previous store is released first so it no longer holds its file open while that file and
    // its side files are removed.
    m_store.reset();
    const QString path = m_dir.filePath(u"store.db"_s);
    // The "-wal" and "-shm" side files go too, so nothing written by an earlier test can show up
    // in the new store.
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
    m_store = std::make_unique<SettingsStore>(path);
    // Every test that uses the store depends on this; a store that failed to open would make their
    // checks meaningless.
    QVERIFY(m_store->isOpen());
}

// The rows pin down that only the last suffix counts and that case is ignored: "clip.m" and
// "clip.iv" are fragments of real extensions yet Unsupported, "film.mkv.part" is Unsupported
// because its last suffix is "part", and a dot inside a folder name never supplies an extension. A
// name with no extension or ending in "." is None rather than Unsupported.
void FilesLogicTest::kindOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<FileKind>("kind");
    QTest::addRow("part of an extension is none: clip.m") << u"/x/clip.m"_s << Origin::Local << FileKind::Unsupported;
    QTest::addRow("part of an extension is none: clip.iv") << u"/x/clip.iv"_s << Origin::Webdav << FileKind::Unsupported;
    QTest::addRow("clip.divx has no kind") << u"/x/clip.divx"_s << Origin::Local << FileKind::Unsupported;
    QTest::addRow("name ending in a dot") << u"/x/notes."_s << Origin::Local << FileKind::None;
    QTest::addRow("no extension") << u"/x/README"_s << Origin::Local << FileKind::None;
    QTest::addRow("no extension, dot in the folder") << u"/x.mkv/README"_s << Origin::Webdav << FileKind::None;
    QTest::addRow("setup.APK on WebDAV") << u"/x/setup.APK"_s << Origin::Webdav << FileKind::Installer;
    QTest::addRow("setup.APK local") << u"/x/setup.APK"_s << Origin::Local << FileKind::Installer;
    QTest::addRow("setup.apk on WebDAV") << u"/x/setup.apk"_s << Origin::Webdav << FileKind::Installer;
    QTest::addRow("upper-case video") << u"/x/FILM.MP4"_s << Origin::Webdav << FileKind::Video;
    QTest::addRow("upper-case video, local") << u"/x/B.MKV"_s << Origin::Local << FileKind::Video;
    QTest::addRow("camera photo") << u"/DCIM/IMG_0001.JPG"_s << Origin::Local << FileKind::Photo;
    QTest::addRow("audio") << u"/x/Song.Flac"_s << Origin::Local << FileKind::Audio;
    // A .ts file must classify as Video.
    QTest::addRow("ts before audio") << u"/x/live.ts"_s << Origin::Local << FileKind::Video;
    QTest::addRow("last suffix counts") << u"/x/film.mkv.part"_s << Origin::Local << FileKind::Unsupported;
    QTest::addRow("chinese name") << u"/电影/电影.mkv"_s << Origin::Webdav << FileKind::Video;
}

// Kind precedence of a chosen file, local and WebDAV rules.
void FilesLogicTest::kindOf()
{
    QFETCH(QString, path);
    QFETCH(Origin, origin);
    QFETCH(FileKind, kind);
    // The APK rows run the same name under both origins, so an origin-dependent difference in case
    // handling would fail here.
    QCOMPARE(FileKinds::kindOf(path, origin), kind);
}

// Movie shows videos, photos and installers; Music shows audio and installers; any other area,
// empty included, shows a name with no dot. Names starting with "." are hidden, whether file or
// folder, as is any name ending in ".db", even after a subtitle suffix. Other folders are shown in
// every area.
void FilesLogicTest::areaFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("shown");
    QTest::addRow("video in Movies") << u"a.mkv"_s << false << u"Movie"_s << true;
    QTest::addRow("upper-case video in Movies") << u"B.MKV"_s << false << u"Movie"_s << true;
    QTest::addRow("upper-case video shown elsewhere") << u"B.MKV"_s << false << u"Other"_s << true;
    QTest::addRow("video not in Music") << u"a.mkv"_s << false << u"Music"_s << false;
    QTest::addRow("photo in Movies") << u"b.jpg"_s << false << u"Movie"_s << true;
    QTest::addRow("camera photo in Movies") << u"IMG_0001.JPG"_s << false << u"Movie"_s << true;
    QTest::addRow("photo not in Music") << u"b.jpg"_s << false << u"Music"_s << false;
    QTest::addRow("audio in Music") << u"song.mp3"_s << false << u"Music"_s << true;
    QTest::addRow("upper-case audio in Music") << u"SONG.MP3"_s << false << u"Music"_s << true;
    QTest::addRow("installer in Movies") << u"setup.apk"_s << false << u"Movie"_s << true;
    QTest::addRow("installer in Music") << u"setup.apk"_s << false << u"Music"_s << true;
    QTest::addRow("upper-case installer in Movies") << u"setup.APK"_s << false << u"Movie"_s << true;
    QTest::addRow("part of an extension not in Movies") << u"clip.p4"_s << false << u"Movie"_s << false;
    QTest::addRow("name ending in a dot not in Movies") << u"notes."_s << false << u"Movie"_s << false;
    QTest::addRow("name ending in a dot not in Music") << u"notes."_s << false << u"Music"_s << false;
    QTest::addRow("no dot not in Movies") << u"README"_s << false << u"Movie"_s << false;
    QTest::addRow("no dot in any other area") << u"README"_s << false << u""_s << true;
    QTest::addRow("folder always") << u"Season 1"_s << true << u"Music"_s << true;
    QTest::addRow("dot file") << u".trailer.mp4"_s << false << u"Movie"_s << false;
    QTest::addRow("dot folder") << u".git"_s << true << u"Movie"_s << false;
    QTest::addRow("db file") << u"Thumbs.db"_s << false << u""_s << false;
    QTest::addRow("db suffix after a subtitle") << u"movie.srt.db"_s << false << u""_s << false;
}

// Hidden entries and the area filter of a listing.
void FilesLogicTest::areaFilter()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    QFETCH(QString, area);
    QFETCH(bool, shown);
    // Only name, folder flag and area should matter; the path prefix and zero size are fixed for
    // every row.
    const FolderEntry e{u"/media/"_s + name, name, isFolder, false, 0, {}};
    QCOMPARE(FileKinds::isShown(e, area), shown);
}

// Sizes use steps of 1024 rounded to the nearest whole: 1536/1024 = 1.5 rounds up to 2KB and 1535
// gives 1.499, so 1KB. The unit is picked before rounding, so 1048575 stays in KB and reads
// "1024KB" rather than rolling over to "1MB". The largest qint64 is just under 8 * 2^60, so it
// reads "8EB"; a negative size reads as "0B".
void FilesLogicTest::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addRow("negative") << qint64(-5) << u"0B"_s;
    QTest::addRow("zero") << qint64(0) << u"0B"_s;
    QTest::addRow("one") << qint64(1) << u"1B"_s;
    QTest::addRow("1023") << qint64(1023) << u"1023B"_s;
    QTest::addRow("1024") << qint64(1024) << u"1KB"_s;
    QTest::addRow("half rounds up") << qint64(1536) << u"2KB"_s;
    QTest::addRow("below half rounds down") << qint64(1535) << u"1KB"_s;
    QTest::addRow("no roll-over") << qint64(1048575) << u"1024KB"_s;
    QTest::addRow("1 MiB") << qint64(1048576) << u"1MB"_s;
    // 532 * 1048576 + 1000 bytes is 532.00095 of the MB step, which rounds to 532MB.
    QTest::addRow("532 MB") << qint64(532) * 1024 * 1024 + 1000 << u"532MB"_s;
    QTest::addRow("1 GiB") << qint64(1073741824) << u"1GB"_s;
    QTest::addRow("1 TiB") << (qint64(1) << 40) << u"1TB"_s;
    QTest::addRow("1 PiB") << (qint64(1) << 50) << u"1PB"_s;
    QTest::addRow("largest") << std::numeric_limits<qint64>::max() << u"8EB"_s;
}

void FilesLogicTest::fileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(formatFileSize(bytes), text);
}

// The date in the time's own zone, the same for local and server times.
void FilesLogicTest::date()
{
    // A local time just before midnight keeps its own day rather than being shifted.
    QCOMPARE(formatDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59), Qt::LocalTime)), u"2024-03-05"_s);
    const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    QCOMPARE(formatDate(utc), u"2024-03-05"_s);
    // At an offset of eight hours ahead, 23:30 UTC becomes 07:30 of the following day, so the text
    // advances by one day.
    QCOMPARE(formatDate(utc.toTimeZone(QTimeZone(8 * 3600))), u"2024-03-06"_s);
    // An invalid time gives an empty string rather than a placeholder.
    QCOMPARE(formatDate(QDateTime()), QString());

    // Rows: a file shows its size and date; a folder, or a local link, its date; an unknown
    // date is left out.
    const QDateTime day(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime);
    // Size and date are joined by three spaces; 1536 bytes shows as 2KB, as in fileSize.
    QCOMPARE(FileKinds::rowDetail({u"/a.mkv"_s, u"a.mkv"_s, false, false, 1536, day}, Origin::Webdav), u"2KB   2024-03-05"_s);
    QCOMPARE(FileKinds::rowDetail({u"/a.mkv"_s, u"a.mkv"_s, false, false, 1536, day}, Origin::Local), u"2KB   2024-03-05"_s);
    QCOMPARE(FileKinds::rowDetail({u"/a.mkv"_s, u"a.mkv"_s, false, false, 1536, {}}, Origin::Webdav), u"2KB"_s);
    // A folder shows only its date, and an empty string when that date is invalid.
    QCOMPARE(FileKinds::rowDetail({u"/d/"_s, u"d"_s, true, false, 0, day}, Origin::Webdav), u"2024-03-05"_s);
    QCOMPARE(FileKinds::rowDetail({u"/d/"_s, u"d"_s, true, false, 0, {}}, Origin::Webdav), QString());
    // A local link shows only its date, although its size of 9 is set.
    QCOMPARE(FileKinds::rowDetail({u"/l.mkv"_s, u"l.mkv"_s, false, true, 9, day}, Origin::Local), u"2024-03-05"_s);
}

// Play lists hold only what the listing shows, in the order shown: in Movies hidden
// .trailer.mp4 does not join, upper-case B.MKV does; a folder named like a video never does;
// photos (A.PNG too) are listed in Movies and make the photo list.
void FilesLogicTest::playListsTakeOnlyWhatIsShown()
{
    // Both origins run the same checks, since the local and WebDAV browsers must build identical
    // lists from the same listing.
    for (const bool webdav : {false, true}) {
        const auto entries = sampleFolder(u"/m"_s, webdav);
        QStringList shown;
        for (const FolderEntry &e : FileKinds::shownEntries(entries, u"Movie"_s))
            shown.append(e.name);
        // Folders come first, then files in case-insensitive order: a.mkv sorts before A.PNG
        // because "m" precedes "p" once case is set aside.
        QCOMPARE(shown, (QStringList{u"dir.mp4"_s, u"a.mkv"_s, u"A.PNG"_s, u"b.jpg"_s, u"B.MKV"_s, u"c.mp4"_s}));
        const auto list = webdav ? FolderPlayList::webdav(u"http://h/dav/"_s) : FolderPlayList::local();
        // entries[0] is a.mkv, so the choice is a video and its list holds only the shown videos.
        const FileChoice choice = list.choose(entries, entries[0], u"Movie"_s);
        QCOMPARE(choice.kind, FileKind::Video);
        QCOMPARE(names(choice.items), (QStringList{u"a.mkv"_s, u"B.MKV"_s, u"c.mp4"_s}));
        const FileChoice photo = list.choose(entries, file(u"/m"_s, u"b.jpg"_s), u"Movie"_s);
        QCOMPARE(photo.kind, FileKind::Photo);
        // The expected photo addresses come from locationOf itself, so the check holds whether the
        // list yields local paths or WebDAV URLs.
        QCOMPARE(photo.photos, (QStringList{list.locationOf(file(u"/m"_s, u"A.PNG"_s)),
                                            list.locationOf(file(u"/m"_s, u"b.jpg"_s))}));
        // b.jpg is second among the shown photos because A.PNG precedes it.
        QCOMPARE(photo.index, 1);
        // With an empty area the hidden trailer still stays out of the video list.
        QCOMPARE(names(list.choose(entries, entries[0], u""_s).items), (QStringList{u"a.mkv"_s, u"B.MKV"_s, u"c.mp4"_s}));
    }
}

// Subtitles come from each browser's own list and attach by base name.
void FilesLogicTest::subtitlesByFolderKind()
{
    auto entries = sampleFolder(u"/m"_s, false);
    entries.append(file(u"/m"_s, u"Movie.MKV"_s));
    entries.append(file(u"/m"_s, u"movie.mkv"_s));
    entries.append(file(u"/m"_s, u"movie.en.srt"_s));
    entries.append(file(u"/m"_s, u".movie.srt"_s));   // hidden: never a subtitle
    // Returns a copy of the first item with that name, or a default Item when none matches.
    const auto find = [](const QList<Item> &items, const QString &name) {
        for (const Item &i : items) {
            if (i.name == name)
                return i;
        }
        return Item();
    };
    const auto local = FolderPlayList::local().choose(entries, entries[0], u""_s).items;
    // The local browser takes .ass, .srt and .sub but not .ssa, and the titles come out in name
    // order rather than the order the entries were given.
    QCOMPARE(subtitleTitles(find(local, u"a.mkv"_s)), (QStringList{u"a.ass"_s, u"a.srt"_s, u"a.sub"_s}));
    // A local subtitle's address is its plain path.
    QCOMPARE(find(local, u"a.mkv"_s).subtitles[0].url, u"/m/a.ass"_s);
    // movie.en.srt attaches to movie.mkv, while the hidden .movie.srt joins nothing.
    QCOMPARE(subtitleTitles(find(local, u"movie.mkv"_s)), (QStringList{u"movie.en.srt"_s}));
    // An upper-case extension is cut off like any other.
    QCOMPARE(FolderPlayList::baseName(u"Movie.MKV"_s), u"Movie"_s);
    // Base-name matching respects case: "Movie" differs from "movie", so the upper-case file gets
    // none of the lower-case subtitles.
    QVERIFY(find(local, u"Movie.MKV"_s).subtitles.isEmpty());

    const auto dav = FolderPlayList::webdav(u"http://h/dav"_s).choose(entries, entries[0], u""_s).items;
    // The WebDAV browser takes .ssa where the local one takes .sub.
    QCOMPARE(subtitleTitles(find(dav, u"a.mkv"_s)), (QStringList{u"a.ass"_s, u"a.srt"_s, u"a.ssa"_s}));
    // The client address lacks a trailing slash here, yet the subtitle URL joins it to the path
    // with exactly one "/".
    QCOMPARE(find(dav, u"a.mkv"_s).subtitles[2].url, u"http://h/dav/m/a.ssa"_s);
    QCOMPARE(FolderPlayList::baseName(u"my.film.mkv"_s), u"my.film"_s);
    // Both rows are expectations the test fixes: "my.film.mkv" keeps its inner dot, while
    // "x.mkv.part.mkv" comes down to "x".
    QCOMPARE(FolderPlayList::baseName(u"x.mkv.part.mkv"_s), u"x"_s);
}

void FilesLogicTest::listingOrder_data()
{
    // A name ending in "/" is built as a folder and its expected output carries the same marker.
    QTest::addColumn<QStringList>("given");   // a trailing "/" marks a folder
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("chinese");
    QTest::addRow("folders before files")
        << QStringList{u"b.mkv"_s, u"Season 2/"_s, u"a.mkv"_s, u"Extras/"_s}
        << QStringList{u"Extras/"_s, u"Season 2/"_s, u"a.mkv"_s, u"b.mkv"_s} << false;
    QTest::addRow("numbers by value")
        << QStringList{u"Ep 10.mkv"_s, u"Ep 2.mkv"_s, u"Ep 1.mkv"_s, u"Season 10/"_s, u"Season 9/"_s}
        << QStringList{u"Season 9/"_s, u"Season 10/"_s, u"Ep 1.mkv"_s, u"Ep 2.mkv"_s, u"Ep 10.mkv"_s} << false;
    QTest::addRow("case-insensitive")
        << QStringList{u"b.mkv"_s, u"C.mkv"_s, u"a.mkv"_s}
        << QStringList{u"a.mkv"_s, u"b.mkv"_s, u"C.mkv"_s} << false;
    // Whatever the given order, "A.mkv" comes before "a.mkv", so names equal but for case never
    // swap between listings.
    QTest::addRow("names equal but for case keep a fixed order")
        << QStringList{u"a.mkv"_s, u"A.mkv"_s}
        << QStringList{u"A.mkv"_s, u"a.mkv"_s} << false;
    // This row runs with Chinese ordering switched on, so the characters are ordered by their
    // pinyin rather than by code point.
    QTest::addRow("chinese by pinyin")
        << QStringList{u"中.mkv"_s, u"北.mkv"_s, u"阿.mkv"_s}
        << QStringList{u"阿.mkv"_s, u"北.mkv"_s, u"中.mkv"_s} << true;
}

// A listing shows folders first, then files, each in natural name order, and the video play
// list follows the order shown (ids numbered in that order).
void FilesLogicTest::listingOrder()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, shown);
    QFETCH(bool, chinese);
    Language::setChinese(chinese);
    // The guard restores the language even when a QCOMPARE fails and returns early, so Chinese
    // ordering never leaks into later rows or tests.
    const auto restore = qScopeGuard([] { Language::setChinese(false); });
    QList<FolderEntry> entries;
    for (const QString &n : given)
        entries.append(n.endsWith(u'/') ? folder(u"/v"_s, n.chopped(1), false) : file(u"/v"_s, n));
    QStringList got;
    for (const FolderEntry &e : FileKinds::shownEntries(entries, u"Movie"_s))
        got.append(e.name + (e.isFolder ? u"/"_s : QString()));
    QCOMPARE(got, shown);

    QStringList files;
    for (const QString &n : shown) {
        if (!n.endsWith(u'/'))
            files.append(n);
    }
    // Choosing the last shown file makes the expected index equal to the file count minus one; in
    // "numbers by value" that is Ep 10.mkv at index 2.
    const FolderEntry last = file(u"/v"_s, files.last());
    const auto choice = FolderPlayList::local().choose(entries, last, u"Movie"_s);
    QCOMPARE(names(choice.items), files);
    QCOMPARE(choice.index, files.size() > 1 ? files.size() - 1 : 0);
    // Ids are numbered from "0" in the shown order, so the last id is the file count minus one,
    // "2" for three files.
    QCOMPARE(*choice.items.last().id, QString::number(files.size() - 1));
}

// Index: 0 for a list of one, else the chosen file's position (0 when it is missing).
void FilesLogicTest::indexRules()
{
    const QList<FolderEntry> one{file(u"/v"_s, u"only.mkv"_s), file(u"/v"_s, u"x.srt"_s)};
    // The subtitle does not count, so this is a list of one and the index is 0.
    QCOMPARE(FolderPlayList::local().choose(one, one[0], u"Movie"_s).index, 0);
    const QList<FolderEntry> three{file(u"/v"_s, u"c.mkv"_s), file(u"/v"_s, u"b.mkv"_s), file(u"/v"_s, u"a.mkv"_s)};
    // c.mkv is given first but sorts last among a, b and c, so its index is 2.
    QCOMPARE(FolderPlayList::webdav(u"http://h"_s).choose(three, three[0], u"Movie"_s).index, 2);
    // A chosen file that is absent from the listing falls back to index 0 rather than failing.
    QCOMPARE(FolderPlayList::local().choose(three, file(u"/v"_s, u"gone.mkv"_s), u"Movie"_s).index, 0);
    // The chosen installer is not in the listing at all, yet it is still classed as an installer.
    const auto install = FolderPlayList::webdav(u"http://h/dav/"_s).choose(three, file(u"/v"_s, u"setup.apk"_s), u""_s);
    QCOMPARE(install.kind, FileKind::Installer);
    // The installer location is the client address joined to the path, without a doubled slash.
    QCOMPARE(install.location, u"http://h/dav/v/setup.apk"_s);
    QVERIFY(install.items.isEmpty());
}

// Audio and photo lists follow the order shown, like videos.
void FilesLogicTest::audioAndPhotoFollowTheShownOrder()
{
    auto entries = sampleFolder(u"/m"_s, true);
    // "track 10" is put first and "track 9" last, so only natural ordering can bring 9 before 10.
    entries.prepend(file(u"/m"_s, u"track 10.mp3"_s));
    entries.append(file(u"/m"_s, u"track 9.mp3"_s));
    const auto list = FolderPlayList::webdav(u"http://h:5005/"_s);
    const auto audio = list.choose(entries, file(u"/m"_s, u"Zed.flac"_s), u"Music"_s);
    QCOMPARE(audio.kind, FileKind::Audio);
    // Case-insensitive natural order gives song, track 9, track 10, Zed; Zed.flac is therefore at
    // index 3.
    QCOMPARE(names(audio.items), (QStringList{u"song.mp3"_s, u"track 9.mp3"_s, u"track 10.mp3"_s, u"Zed.flac"_s}));
    QCOMPARE(audio.index, 3);
    // Audio items never pick up subtitles.
    QVERIFY(audio.items[0].subtitles.isEmpty());
    const auto photo = list.choose(entries, file(u"/m"_s, u"b.jpg"_s), u""_s);
    QCOMPARE(photo.kind, FileKind::Photo);
    // Photo addresses carry the client's host and port, with its trailing slash not doubled.
    QCOMPARE(photo.photos, (QStringList{u"http://h:5005/m/A.PNG"_s, u"http://h:5005/m/b.jpg"_s}));
    QCOMPARE(photo.index, 1);
    // A text file gives an Unsupported choice rather than a play list.
    QCOMPARE(FolderPlayList::local().choose(entries, file(u"/m"_s, u"notes.txt"_s), u""_s).kind, FileKind::Unsupported);
}

void FilesLogicTest::webdavUrlsAreEncodedAgain_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    // With or without a trailing slash on the client address, the result has exactly one slash
    // before the path.
    QTest::addRow("plain") << u"http://host/dav"_s << u"/movies/a.mkv"_s << u"http://host/dav/movies/a.mkv"_s;
    QTest::addRow("trailing slash") << u"http://host/dav/"_s << u"/movies/a.mkv"_s << u"http://host/dav/movies/a.mkv"_s;
    QTest::addRow("root server") << u"http://host:5005/"_s << u"/a.mkv"_s << u"http://host:5005/a.mkv"_s;
    // Each reserved character is escaped inside its segment (space, #, %, ? and +) while the "/"
    // between segments stays literal.
    QTest::addRow("reserved characters")
        << u"https://host/dav"_s << u"/my film #1/100% fun?+.mkv"_s
        << u"https://host/dav/my%20film%20%231/100%25%20fun%3F%2B.mkv"_s;
    // A non-ASCII name is escaped as its UTF-8 bytes, each written as a percent escape.
    QTest::addRow("chinese") << u"http://host"_s << u"/电影.mp4"_s << u"http://host/%E7%94%B5%E5%BD%B1.mp4"_s;
}

// Decoded paths are encoded again per segment, so players get addresses that work.
void FilesLogicTest::webdavUrlsAreEncodedAgain()
{
    QFETCH(QString, client);
    QFETCH(QString, path);
    QFETCH(QString, url);
    // The entry's name is the path's last segment.
    const FolderEntry e{path, path.section(u'/', -1), false, false, 1, {}};
    QCOMPARE(FolderPlayList::webdav(client).locationOf(e), url);
    // Decoding the built URL must give back what QUrl fully decodes, so encoding and decoding
    // round-trip.
    QCOMPARE(WebdavListingParser::decodeHref(url), QUrl(url).path(QUrl::FullyDecoded));
}

void FilesLogicTest::credentialText()
{
    // A fixed expected value for a plain pair.
    QCOMPARE(WebdavAddress::credentialText(u"user"_s, u"pass"_s), u"dXNlcjpwYXNz"_s);
    // Decoding the result back from Base64 must give user, colon and password in UTF-8; a colon
    // inside the password is kept as it is.
    QCOMPARE(QByteArray::fromBase64(WebdavAddress::credentialText(u"用户"_s, u"p:w"_s).toLatin1()),
             u"用户:p:w"_s.toUtf8());
}

void FilesLogicTest::normalise_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("path");
    // The chosen scheme is added only when none was typed, and with no dav segment the whole text
    // is the address and the path is empty.
    QTest::addRow("host and port") << u"http://"_s << u"host:5005"_s << u"http://host:5005"_s << u""_s;
    // A trailing slash is dropped from the address.
    QTest::addRow("dav with slash") << u"http://"_s << u"host/dav/"_s << u"http://host/dav"_s << u""_s;
    // A typed scheme wins over the chosen one; the address stops after the dav segment and the
    // rest becomes the path without its trailing slash.
    QTest::addRow("scheme typed, folder")
        << u"http://"_s << u"https://host/dav/movies/"_s << u"https://host/dav"_s << u"/movies"_s;
    QTest::addRow("webdav folder") << u"http://"_s << u"host/webdav/a"_s << u"http://host/webdav"_s << u"/a"_s;
    QTest::addRow("https scheme chosen") << u"https://"_s << u"10.0.0.2:8080"_s << u"https://10.0.0.2:8080"_s << u""_s;
    // A host whose name begins with "http" is not taken for a typed scheme.
    QTest::addRow("host beginning with http") << u"http://"_s << u"httpbox:8080"_s << u"http://httpbox:8080"_s << u""_s;
    // A typed scheme keeps its case as typed.
    QTest::addRow("upper-case scheme typed") << u"http://"_s << u"HTTPS://host"_s << u"HTTPS://host"_s << u""_s;
    // Only the first dav segment splits address from path; a later one stays inside the path.
    QTest::addRow("folder holding dav again")
        << u"http://"_s << u"host/dav/a/dav/b"_s << u"http://host/dav"_s << u"/a/dav/b"_s;
}

// Steps 3 to 5 of the server form.
void FilesLogicTest::normalise()
{
    QFETCH(QString, scheme);
    QFETCH(QString, typed);
    QFETCH(QString, address);
    QFETCH(QString, path);
    const auto n = WebdavAddress::normalise(scheme, typed);
    QCOMPARE(n.address, address);
    QCOMPARE(n.path, path);
}

void FilesLogicTest::serverForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<WebdavServerForm::Problem>("problem");
    QTest::addColumn<QString>("recordName");
    using P = WebdavServerForm::Problem;
    // Name, address and user are trimmed before checking.
    QTest::addRow("complete") << u" MyWebDav "_s << u" host/dav/tv "_s << u" u "_s << u"p"_s << P::None << u"MyWebDav"_s;
    // A blank name falls back to the normalised address, trailing slash dropped.
    QTest::addRow("spaces as name") << u"   "_s << u"host:5005/"_s << u"u"_s << u"p"_s << P::None << u"http://host:5005"_s;
    // The address is checked before user and password, so this row reports only UrlEmpty though
    // both are blank.
    QTest::addRow("no address") << u"n"_s << u"  "_s << u""_s << u""_s << P::UrlEmpty << u""_s;
    QTest::addRow("no user") << u"n"_s << u"host"_s << u" "_s << u"p"_s << P::UserNameEmpty << u""_s;
    // A password of spaces counts as empty.
    QTest::addRow("no password") << u"n"_s << u"host"_s << u"u"_s << u" "_s << P::PasswordEmpty << u""_s;
}

void FilesLogicTest::serverForm()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(WebdavServerForm::Problem, problem);
    QFETCH(QString, recordName);
    const auto r = WebdavServerForm::check(name, u"http://"_s, address, user, password);
    QCOMPARE(r.problem, problem);
    // Rows with a problem check only the problem; the record is read only when the form passed.
    if (problem != WebdavServerForm::Problem::None)
        return;
    QCOMPARE(r.record.name, recordName);
    QCOMPARE(r.record.protocol, u"Webdav"_s);
    QCOMPARE(r.record.userName, user.trimmed());
    // A server record from the form carries neither type nor auth.
    QVERIFY(!r.record.type && !r.record.auth);
    // renamed gives nothing for a blank name and the trimmed text otherwise; these checks repeat
    // in each passing row.
    QCOMPARE(WebdavServerForm::renamed(u"  "_s), std::nullopt);
    QCOMPARE(WebdavServerForm::renamed(u" New "_s), u"New"_s);
}

namespace {

// The D:-prefixed body opens with the listed folder itself, then a file whose href escapes space,
// #, %, ? and a non-ASCII character while "+" stays literal, then a subfolder whose collection
// element redeclares the DAV namespace.
const QByteArray rcloneStyle = R"(<?xml version="1.0" encoding="UTF-8"?><D:multistatus xmlns:D="DAV:"><D:response><D:href>/dav/movies/</D:href><D:propstat><D:prop><D:resourcetype><D:collection xmlns:D="DAV:"/></D:resourcetype><D:getlastmodified>Tue, 05 Mar 2024 10:00:00 GMT</D:getlastmodified></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response><D:response><D:href>/dav/movies/a%20b%23%25%3F+%E4%B8%AD.mkv</D:href><D:propstat><D:prop><D:resourcetype></D:resourcetype><D:getcontentlength>1536</D:getcontentlength><D:getlastmodified>Tue, 05 Mar 2024 10:00:00 GMT</D:getlastmodified></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response><D:response><D:href>/dav/movies/Season%201/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>)";

// Another prefix, full URLs with lower-case escapes, the folder without its "/", a 404 propstat.
const QByteArray lp1Style = R"(<?xml version="1.0"?>
<lp1:multistatus xmlns:lp1="DAV:" xmlns:x="urn:other">
 <lp1:response>
  <lp1:href>https://host:8443/dav/movies</lp1:href>
  <lp1:propstat><lp1:prop><lp1:resourcetype><lp1:collection/></lp1:resourcetype></lp1:prop><lp1:status>HTTP/1.1 200 OK</lp1:status></lp1:propstat>
 </lp1:response>
 <lp1:response>
  <lp1:href>https://host:8443/dav/movies/%e4%b8%ad+x.mkv</lp1:href>
  <lp1:propstat><lp1:prop><lp1:getcontentlength>1536</lp1:getcontentlength><x:getcontentlength>9</x:getcontentlength></lp1:prop><lp1:status>HTTP/1.1 200 OK</lp1:status></lp1:propstat>
  <lp1:propstat><lp1:prop><lp1:resourcetype><lp1:collection/></lp1:resourcetype><lp1:getlastmodified>Tue, 05 Mar 2024 10:00:00 GMT</lp1:getlastmodified></lp1:prop><lp1:status>HTTP/1.1 404 Not Found</lp1:status></lp1:propstat>
 </lp1:response>
 <lp1:response>
  <lp1:href>/dav/movies/gone.mkv</lp1:href>
  <lp1:status>HTTP/1.1 404 Not Found</lp1:status>
 </lp1:response>
 <lp1:response>
  <lp1:href>/elsewhere/x.mkv</lp1:href>
  <lp1:propstat><lp1:prop/><lp1:status>HTTP/1.1 200 OK</lp1:status></lp1:propstat>
 </lp1:response>
</lp1:multistatus>)";

// No prefix at all (default namespace) and a "D:" element of another namespace.
const QByteArray defaultNamespace = R"(<multistatus xmlns="DAV:" xmlns:D="urn:not-dav"><response><href>/dav/movies/</href><propstat><prop><resourcetype><collection/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response><response><href>/dav/movies/Sub/</href><propstat><prop><resourcetype><D:collection/></resourcetype><getcontentlength>12</getcontentlength></prop><status>HTTP/1.1 200 OK</status></propstat></response><response><href>/dav/movies/sub%2Bdir/</href><propstat><prop><resourcetype><collection/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";

} // namespace

// Each row gives a body, a client address and the folder asked for, and expects the entries'
// paths, names and sizes in the order the body lists them.
void FilesLogicTest::listing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addRow("D: prefix, rclone") << rcloneStyle << u"http://127.0.0.1:1/dav/"_s << u"/movies"_s
        << QStringList{u"/movies/a b#%?+中.mkv"_s, u"/movies/Season 1/"_s}
        << QStringList{u"a b#%?+中.mkv"_s, u"Season 1"_s} << QList<qint64>{1536, 0};
    // A trailing slash on the folder and none on the client give the same result as the first row.
    QTest::addRow("folder given with a slash") << rcloneStyle << u"http://127.0.0.1:1/dav"_s << u"/movies/"_s
        << QStringList{u"/movies/a b#%?+中.mkv"_s, u"/movies/Season 1/"_s}
        << QStringList{u"a b#%?+中.mkv"_s, u"Season 1"_s} << QList<qint64>{1536, 0};
    // Only the file survives: the folder's own href drops out without its slash, the extension
    // getcontentlength of 9 is ignored, the 404 propstat cannot make the file a collection,
    // gone.mkv has only a 404 status, and /elsewhere lies outside the folder.
    QTest::addRow("lp1: prefix, full URLs, 404 propstat")
        << lp1Style << u"https://host:8443/dav"_s << u"/movies"_s
        << QStringList{u"/movies/中+x.mkv"_s} << QStringList{u"中+x.mkv"_s} << QList<qint64>{1536};
    // Sub's path has no trailing slash even though its href has one, so the slash comes from a DAV
    // collection element, not from the href.
    QTest::addRow("default namespace") << defaultNamespace << u"http://h/dav/"_s << u"/movies"_s
        << QStringList{u"/movies/Sub"_s, u"/movies/sub+dir/"_s} << QStringList{u"Sub"_s, u"sub+dir"_s}
        << QList<qint64>{12, 0};
    // With an empty folder, the href "/" is the folder itself and only Music remains.
    QTest::addRow("g0: prefix, server root")
        << QByteArray(R"(<g0:multistatus xmlns:g0="DAV:"><g0:response><g0:href>/</g0:href><g0:propstat><g0:prop><g0:resourcetype><g0:collection/></g0:resourcetype></g0:prop><g0:status>HTTP/1.1 200 OK</g0:status></g0:propstat></g0:response><g0:response><g0:href>/Music/</g0:href><g0:propstat><g0:prop><g0:resourcetype><g0:collection/></g0:resourcetype></g0:prop><g0:status>HTTP/1.1 200 OK</g0:status></g0:propstat></g0:response></g0:multistatus>)")
        << u"http://h:5005/"_s << u""_s << QStringList{u"/Music/"_s} << QStringList{u"Music"_s} << QList<qint64>{0};
    // An empty multistatus is a valid listing with no entries, unlike the failures in
    // listingRejectsBrokenBodies.
    QTest::addRow("207 without entries")
        << QByteArray(R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:"/>)") << u"http://h/"_s << u""_s
        << QStringList() << QStringList() << QList<qint64>();
}

// Listings are read by namespace, from 200 propstats only, with hrefs decoded and relative.
void FilesLogicTest::listing()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, client);
    QFETCH(QString, folder);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, sizes);
    const auto entries = WebdavListingParser::parse(body, client, folder);
    QVERIFY(entries);
    QStringList gotPaths, gotNames;
    QList<qint64> gotSizes;
    for (const FolderEntry &e : *entries) {
        gotPaths.append(e.path);
        gotNames.append(e.name);
        gotSizes.append(e.size);
        // Every entry keeps the invariant that its path ends in "/" exactly when it is a folder.
        QCOMPARE(e.isFolder, e.path.endsWith(u'/'));
    }
    // "Sub" is not a folder: its collection element is of another namespace.
    QCOMPARE(gotPaths, paths);
    QCOMPARE(gotNames, names);
    QCOMPARE(gotSizes, sizes);
    if (QTest::currentDataTag() == "D: prefix, rclone"_L1) {
        // The listed folder itself is dropped, so entry 0 is the file: its server time keeps the
        // same instant but is held in local time, and the subfolder, which has no getlastmodified,
        // gets an invalid time.
        QCOMPARE(entries->at(0).modified.toUTC(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
        QCOMPARE(entries->at(0).modified.timeSpec(), Qt::LocalTime);
        QVERIFY(!entries->at(1).modified.isValid());
    }
}

void FilesLogicTest::listingRejectsBrokenBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("html error page") << QByteArray("<html><body>502 Bad Gateway</body></html>");
    // Cutting the body in half leaves unclosed elements.
    QTest::addRow("truncated") << rcloneStyle.left(rcloneStyle.size() / 2);
    QTest::addRow("multistatus of another namespace") << QByteArray(R"(<D:multistatus xmlns:D="urn:x"/>)");
    QTest::addRow("not xml") << QByteArray("{\"json\": true}");
    // Anything after the root element makes the whole body fail.
    QTest::addRow("junk after the root") << rcloneStyle + "<more/>";
}

// Garbage gives a failure, never a crash or a partial listing.
void FilesLogicTest::listingRejectsBrokenBodies()
{
    QFETCH(QByteArray, body);
    // A failure is nullopt, distinct from the empty list a valid empty multistatus gives.
    QCOMPARE(WebdavListingParser::parse(body, u"http://h/dav/"_s, u"/movies"_s), std::nullopt);
}

namespace {

// One file entry whose property element holds `depth` nested elements of another namespace.
QByteArray nestedListing(int depth)
{
    // Four DAV levels lie above the nested elements, so depth 20 puts the deepest element at level
    // 24.
    return R"(<D:multistatus xmlns:D="DAV:"><D:response><D:href>/dav/movies/a.mkv</D:href><D:propstat><D:prop>)"
        + QByteArray("<x:n xmlns:x=\"urn:x\">").repeated(depth) + QByteArray("</x:n>").repeated(depth)
        + R"(</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>)";
}

} // namespace

// Extension properties nested a few levels still read; a document nested past the bound is
// refused before the reader's element stack follows it down.
void FilesLogicTest::listingDepthIsBounded()
{
    const auto shallow = WebdavListingParser::parse(nestedListing(20), u"http://h/dav/"_s, u"/movies"_s);
    QVERIFY(shallow.has_value());
    QCOMPARE(shallow->size(), 1);
    // The bound lies somewhere between 24 and 104 levels.
    QCOMPARE(WebdavListingParser::parse(nestedListing(100), u"http://h/dav/"_s, u"/movies"_s), std::nullopt);
    // Two hundred thousand unclosed elements are refused as well, rather than followed.
    QCOMPARE(WebdavListingParser::parse(QByteArray("<a>").repeated(200000), u"http://h/dav/"_s, u"/movies"_s),
             std::nullopt);
}

void FilesLogicTest::seedListings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("names");
    // The listed folder itself never appears, so a root listing shows only its child.
    QTest::addRow("rclone root") << u"rclone-root.xml"_s << u"http://127.0.0.1:40777/dav/"_s << u""_s
                                 << QStringList{u"movies"_s};
    QTest::addRow("rclone folder") << u"rclone-movies.xml"_s << u"http://127.0.0.1:40777/dav"_s << u"/movies"_s
        << QStringList{u".DS_Store"_s, u"B.MKV"_s, u"Season 1"_s, u"a b#%?+中.mkv"_s};
    // A depth-0 response describes only the folder itself, so the listing is empty but still
    // valid.
    QTest::addRow("rclone depth 0") << u"rclone-depth0.xml"_s << u"http://127.0.0.1:40777/dav/"_s
                                    << u"/movies/Season 1"_s << QStringList();
    QTest::addRow("lp1 and full URLs") << u"lp1-full-urls.xml"_s << u"http://127.0.0.1:8080/dav/"_s
                                       << u"/movies/"_s << QStringList{u"电影+1.mkv"_s};
    QTest::addRow("g0 and a 404 response") << u"g0-namespaces.xml"_s << u"http://h:5005"_s << u"/movies"_s
                                           << QStringList{u"Season 1"_s};
    QTest::addRow("no prefix") << u"no-prefix.xml"_s << u"http://h/"_s << u""_s << QStringList{u"a+b c.MP4"_s};
    QTest::addRow("d prefix") << u"d-lowercase.xml"_s << u"https://h/remote.php/webdav"_s << u"/a b"_s
                              << QStringList{u"x.srt"_s};
}

// The seed listings of the fuzz target, as real servers write them, read as intended.
void FilesLogicTest::seedListings()
{
    QFETCH(QString, file);
    QFETCH(QString, client);
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    // QFINDTESTDATA locates the seed files next to the test sources, so the test runs from any
    // working directory.
    QFile f(QFINDTESTDATA(u"fuzz/webdav/"_s + file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray body = f.readAll();
    const auto entries = WebdavListingParser::parse(body, client, folder);
    QVERIFY(entries);
    QStringList got;
    for (const FolderEntry &e : *entries)
        got.append(e.name);
    QCOMPARE(got, names);
    // The fuzz entry is also run on each seed and must return 0 for it.
    QCOMPARE(fuzzWebdavListing(reinterpret_cast<const std::uint8_t *>(body.constData()), std::size_t(body.size())), 0);
}

// The fuzz entry runs over the seed shapes and broken input without aborting.
void FilesLogicTest::fuzzEntryAcceptsAnything()
{
    // The last body is three bytes holding a NUL and 0xff; the explicit length keeps the NUL from
    // ending the array early.
    for (const QByteArray &body : {rcloneStyle, lp1Style, defaultNamespace, QByteArray("\0\xff<", 3)})
        QCOMPARE(fuzzWebdavListing(reinterpret_cast<const std::uint8_t *>(body.constData()), std::size_t(body.size())), 0);
}

// The stored JSON forms: ten keys in order, absent as null; a list as a compact array.
void FilesLogicTest::recordsJson()
{
    NetworkFolder f;
    f.name = u"影院 \"1\""_s;
    f.path = QString();
    f.protocol = NetworkFolder::localFolder;
    f.type = NetworkFolder::movie;
    // All ten keys appear in a fixed order with no spaces; the empty path is written as "", the
    // absent fields as null, and the quotes in the name are escaped.
    const QString json = u"{\"name\":\"影院 \\\"1\\\"\",\"networkAddress\":null,\"path\":\"\",\"userName\":null,"
                         "\"password\":null,\"auth\":null,\"protocol\":\"LocalFolder\",\"userID\":null,"
                         "\"token\":null,\"type\":\"Movie\"}"_s;
    QCOMPARE(f.toJson(), json);
    // The list form joins the records with commas inside brackets, again without spaces.
    QCOMPARE(NetworkFolder::listToJson({f, f}), u"["_s + json + u","_s + json + u"]"_s);
    const auto array = QJsonDocument::fromJson(u"[{\"name\":\"x\"},5,{\"path\":null,\"other\":1}]"_s.toUtf8()).array();
    const auto back = NetworkFolder::listFromJson(array);
    // The bare number 5 is skipped, so only the two objects become records.
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].name, u"x"_s);
    QVERIFY(!back[0].path && !back[0].type);
    // An explicit null and an unknown key both leave the fields absent.
    QVERIFY(!back[1].path && !back[1].name);
    // Writing a list and reading it back gives an equal list.
    QCOMPARE(NetworkFolder::listFromJson(QJsonDocument::fromJson(NetworkFolder::listToJson({f}).toUtf8()).array()),
             QList<NetworkFolder>{f});
}

// An item's JSON keeps absent texts distinct from empty ones, and its lists.
void FilesLogicTest::itemJson()
{
    Item item;
    item.id = u"7"_s;
    item.year = QString();
    item.name = u"电影"_s;
    item.people = {People{u"1"_s, u"A"_s, u"Actor"_s, u"t"_s}};
    item.subtitles = {JSubtitle{u"a.srt"_s, u"http://h/a.srt"_s}};
    item.indexNumber = 3;
    // 1234567890123 exceeds the 32-bit range but stays below 2^53, so it survives the trip through
    // a JSON number exactly.
    item.playbackPositionTicks = 1234567890123;
    item.playedFraction = 0.25;
    const QString json = item.toJson();
    // The empty year is written as "" rather than null, keeping it distinct from an absent one.
    QVERIFY(json.contains(u"\"year\":\"\""_s));
    QVERIFY(json.contains(u"\"image\":null"_s));
    QVERIFY(!json.contains(u' '));
    QCOMPARE(Item::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()), item);
    // A null year reads as absent, the 1 among people is skipped while {} becomes one person, and
    // a missing indexNumber reads as 0.
    const Item empty = Item::fromJson(QJsonDocument::fromJson("{\"year\":null,\"people\":[1,{}]}").object());
    QVERIFY(!empty.year);
    QCOMPARE(empty.people.size(), 1);
    QCOMPARE(empty.indexNumber, 0);
}

// Add, rename and delete save whole lists; the last delete removes the key; a server keeps
// no type while its copy in an area has one.
void FilesLogicTest::sourcesAddRenameDelete()
{
    SourceStore store(*m_store);
    QVERIFY(store.servers().isEmpty());
    // A blank name makes the server record take the normalised address as its name, which the
    // rename check below relies on.
    const auto form = WebdavServerForm::check(u""_s, u"http://"_s, u"host/dav/movies"_s, u"u"_s, u"p"_s);
    QVERIFY(store.addServer(form.record));
    const NetworkFolder server = store.servers().value(0);
    QVERIFY(!server.type);
    QCOMPARE(server.path, u"/movies"_s);

    NetworkFolder picked = server;
    picked.name = u"Season 1"_s;
    picked.path = u"/movies/Season 1"_s;
    // Adding the server to an area returns a copy typed with that area, while the stored server
    // itself stays untyped.
    const NetworkFolder added = store.addSource(SourceStore::Area::Movie, picked);
    QCOMPARE(added.type, u"Movie"_s);
    store.addLocalFolder(SourceStore::Area::Movie, m_dir.path());
    QCOMPARE(store.sources(SourceStore::Area::Movie).size(), 2);
    QVERIFY(store.sources(SourceStore::Area::Music).isEmpty());
    // Nothing is written under the Music key until that area gets a source.
    QVERIFY(!m_store->text(StoreKeys::networkFoldersMusic));
    QVERIFY(!store.servers().value(0).type);

    // The stored text is sealed, not readable JSON.
    const QString raw = m_store->text(StoreKeys::networkFoldersMovie).value_or(QString());
    QVERIFY(!raw.contains(u"Season"_s));
    // Unsealing the stored text gives the JSON list, starting with the picked folder's record.
    QVERIFY(aesDecode(raw).startsWith(u"[{\"name\":\"Season 1\""_s));

    QVERIFY(store.rename(SourceStore::Area::Movie, 0, u"Renamed"_s));
    QCOMPARE(store.sources(SourceStore::Area::Movie)[0].name, u"Renamed"_s);
    // Renaming an area copy leaves the server's own name unchanged.
    QCOMPARE(store.servers()[0].name, u"http://host/dav"_s);
    // Only indexes 0 and 1 exist, so 2 is refused; so is a negative index.
    QVERIFY(!store.rename(SourceStore::Area::Movie, 2, u"x"_s));
    // nullopt as the area selects the server list.
    QVERIFY(!store.remove(std::nullopt, -1));

    QVERIFY(store.remove(SourceStore::Area::Movie, 0));
    QCOMPARE(store.sources(SourceStore::Area::Movie).size(), 1);
    QVERIFY(store.remove(SourceStore::Area::Movie, 0));
    // Removing the last source deletes the key outright instead of storing an empty list.
    QVERIFY(!m_store->text(StoreKeys::networkFoldersMovie));
    QVERIFY(store.remove(std::nullopt, 0));
    QVERIFY(!m_store->text(StoreKeys::networkFoldersWebdav));
}

void FilesLogicTest::serverLimit()
{
    SourceStore store(*m_store);
    NetworkFolder s;
    s.protocol = NetworkFolder::webdav;
    // Adding up to maxServers servers succeeds.
    for (int i = 0; i < SourceStore::maxServers; ++i) {
        s.name = QString::number(i);
        QVERIFY(store.addServer(s));
    }
    s.name = u"51"_s;
    // One more is refused, and the list keeps its first fifty entries unchanged, ending with "49".
    QVERIFY(!store.addServer(s));
    QCOMPARE(store.servers().size(), 50);
    QCOMPARE(store.servers().last().name, u"49"_s);
    // Area lists have no limit.
    for (int i = 0; i < 60; ++i)
        store.addSource(SourceStore::Area::Music, s);
    QCOMPARE(store.sources(SourceStore::Area::Music).size(), 60);
}

// The current source is a copy: renaming or deleting the listed source leaves it.
void FilesLogicTest::currentSourceIsACopy()
{
    SourceStore store(*m_store);
    QCOMPARE(store.current(SourceStore::Area::Music), std::nullopt);
    const NetworkFolder added = store.addLocalFolder(SourceStore::Area::Music, u"/srv/music"_s);
    store.setCurrent(SourceStore::Area::Music, added);
    store.rename(SourceStore::Area::Music, 0, u"Other"_s);
    store.remove(SourceStore::Area::Music, 0);
    // The current source still equals what was set after its listed copy was renamed and removed.
    QCOMPARE(store.current(SourceStore::Area::Music), added);
    QCOMPARE(store.current(SourceStore::Area::Movie), std::nullopt);
    QCOMPARE(SourceStore::areaOf(u"Music"_s), SourceStore::Area::Music);
    // Area names match case-sensitively, so "music" is no area.
    QCOMPARE(SourceStore::areaOf(u"music"_s), std::nullopt);
}

// Values that cannot be unsealed or parsed read as nothing and stay stored as they were.
void FilesLogicTest::unreadableValuesReadAsNothing()
{
    SourceStore store(*m_store);
    // Each value fails in its own way: not sealed at all, sealed but an object where a list is
    // read, sealed but cut-off JSON, sealed but an array where one record is read, or simply
    // empty.
    const QList<std::pair<QString, QString>> values{
        {StoreKeys::networkFoldersMovie, u"not sealed at all"_s},
        {StoreKeys::networkFoldersMusic, aesEncode(u"{\"an\":\"object\"}"_s)},
        {StoreKeys::networkFoldersWebdav, aesEncode(u"[{\"name\":"_s)},
        {StoreKeys::movieNetworkFolder, aesEncode(u"[1,2]"_s)},
        {StoreKeys::musicNetworkFolder, u""_s},
    };
    for (const auto &[key, value] : values)
        m_store->setText(key, value);
    QVERIFY(store.sources(SourceStore::Area::Movie).isEmpty());
    QVERIFY(store.sources(SourceStore::Area::Music).isEmpty());
    QVERIFY(store.servers().isEmpty());
    QCOMPARE(store.current(SourceStore::Area::Movie), std::nullopt);
    QCOMPARE(store.current(SourceStore::Area::Music), std::nullopt);
    // Reading must not rewrite or clear any of these stored values.
    for (const auto &[key, value] : values)
        QCOMPARE(m_store->text(key), value);
}

void FilesLogicTest::localFolderSource_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addRow("plain") << u"/home/me/Videos"_s << u"Videos"_s;
    QTest::addRow("dot in the path") << u"/home/me/my.videos"_s << u"my.videos"_s;
    QTest::addRow("dot in a parent") << u"/mnt/disk.1/films"_s << u"films"_s;
    // Backslashes separate components too.
    QTest::addRow("windows drive folder") << u"D:\\Media\\电影"_s << u"电影"_s;
    QTest::addRow("trailing separator") << u"/srv/music/"_s << u"music"_s;
    // The root has no last component, so it is named "/".
    QTest::addRow("root") << u"/"_s << u"/"_s;
}

// A chosen local folder keeps its path and is named after its last component.
void FilesLogicTest::localFolderSource()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    SourceStore store(*m_store);
    const NetworkFolder f = store.addLocalFolder(SourceStore::Area::Movie, path);
    QCOMPARE(f.path, path);
    QCOMPARE(f.name, name);
    QCOMPARE(f.protocol, u"LocalFolder"_s);
    QVERIFY(!f.networkAddress && !f.userName && !f.password);
    // The added folder is stored as the area's only source.
    QCOMPARE(store.sources(SourceStore::Area::Movie), QList<NetworkFolder>{f});
}

// A real folder lists every entry, hidden ones included; a missing one fails.
void FilesLogicTest::localListing()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"Season 1"_s));
    for (const QString &name : {u".trailer.mp4"_s, u"a b#%?.mkv"_s, u"Thumbs.db"_s}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    // The link points at the folder, so it is listed as both a folder and a link.
    QVERIFY(QFile::link(dir.filePath(u"Season 1"_s), dir.filePath(u"link"_s)));
    auto listing = LocalFolder::list(dir.path());
    QVERIFY(listing.ok);
    // QString's operator< compares code units, so "." and upper-case names sort before lower-case
    // ones; that puts "a b#%?.mkv" at index 3.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    QStringList got;
    for (const FolderEntry &e : listing.entries)
        got.append(e.name + (e.isFolder ? u"/"_s : QString()) + (e.isLink ? u"@"_s : QString()));
    QCOMPARE(got, (QStringList{u".trailer.mp4"_s, u"Season 1/"_s, u"Thumbs.db"_s, u"a b#%?.mkv"_s, u"link/@"_s}));
    // The size matches the five bytes written.
    QCOMPARE(listing.entries[3].size, 5);
    // A plain local path is kept as it is, without percent escapes, even for #, % and ?.
    QCOMPARE(listing.entries[3].path, dir.filePath(u"a b#%?.mkv"_s));
    QVERIFY(listing.entries[3].modified.isValid());
    const auto missing = LocalFolder::list(dir.filePath(u"nothing"_s));
    QVERIFY(!missing.ok);
    QVERIFY(missing.entries.isEmpty());
    QCOMPARE(missing.failure, LocalFolder::Failure::Missing);
    // A path naming a file rather than a folder also reports Missing.
    QCOMPARE(LocalFolder::list(dir.filePath(u"Thumbs.db"_s)).failure, LocalFolder::Failure::Missing);
}

// Names that are not UTF-8 are listed, U+FFFD in place of their odd bytes, by a file URL of
// their real bytes; a folder so named lists in turn.
void FilesLogicTest::oddNamesByTheirBytes()
{
#ifndef Q_OS_UNIX
    QSKIP("file names are bytes on Unix only");
#else
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    // The 0xff byte is not valid UTF-8, so this folder's name cannot be written exactly as a
    // QString.
    QCOMPARE(::mkdir((base + "/odd \xff dir").constData(), 0700), 0);
    for (const QByteArray &name : {QByteArray("/odd \xff dir/inside.mkv"), QByteArray("/plain.mkv")}) {
        std::FILE *f = std::fopen((base + name).constData(), "wb");
        QVERIFY(f);
        std::fputs("12345", f);
        std::fclose(f);
    }
    auto listing = LocalFolder::list(dir.path());
    QVERIFY(listing.ok);
    // Folders sort first, so the odd folder is entry 0.
    FileKinds::sortListing(listing.entries);
    QCOMPARE(listing.entries.size(), 2);
    const FolderEntry odd = listing.entries[0];
    QCOMPARE(odd.name, u"odd \uFFFD dir"_s);
    QVERIFY(odd.isFolder);
    // The odd folder's path is a file URL: the base path escaped except for "/", and the name's
    // bytes escaped, with the bad byte written as %FF.
    QCOMPARE(odd.path, u"file://"_s + QString::fromLatin1(base.toPercentEncoding("/")) + u"/odd%20%FF%20dir"_s);
    // A name that is valid UTF-8 keeps a plain path rather than a URL.
    QCOMPARE(listing.entries[1].path, dir.filePath(u"plain.mkv"_s));

    const auto inside = LocalFolder::list(odd.path);
    QVERIFY(inside.ok);
    QCOMPARE(inside.entries.size(), 1);
    QCOMPARE(inside.entries[0].name, u"inside.mkv"_s);
    QCOMPARE(inside.entries[0].size, 5);
    // Children of a URL-addressed folder are addressed by appending to that URL.
    QCOMPARE(inside.entries[0].path, odd.path + u"/inside.mkv"_s);
    // Kinds still come from the last suffix when the path is a file URL.
    QCOMPARE(FileKinds::kindOf(inside.entries[0].path, Origin::Local), FileKind::Video);
    QCOMPARE(LocalFolder::list(odd.path + u"/gone"_s).failure, LocalFolder::Failure::Missing);
    // The toolkit cannot remove what it cannot name.
    ::unlink((base + "/odd \xff dir/inside.mkv").constData());
    ::rmdir((base + "/odd \xff dir").constData());
#endif
}

// FilesLogicTest declares Q_OBJECT inside this source file, so the moc output included below is
// what lets the test runner find its slots.
TARVIX_TEST_GUILESS_MAIN(FilesLogicTest)
#include "test_files_logic.moc"
