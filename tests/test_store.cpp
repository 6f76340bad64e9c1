/*
 * Checks the hashing and AES sealing helpers against known answers and round trips, then the
 * SQLite-backed SettingsStore: values seen across handles and reopenings, unreadable values,
 * damaged files set aside, stores that cannot be written, owner-only rights, the device ID, and
 * channel address lists saved through ChannelListStore. Each store test works in its own
 * QTemporaryDir, so no row sees another's file. BuildSettings and StoreHealth are process-wide:
 * tests that change the AES key copy the settings first and put them back, and the cannot-save
 * notice is counted against whether an earlier row already raised it.
 */
#include "core/ChannelListStore.h"
#include "support/TestPaths.h"
#include "tool/BuildSettings.h"
#include "tool/DeviceId.h"
#include "tool/Sealing.h"
#include "tool/SettingsStore.h"
#include "tool/StoreHealth.h"
#include "tool/StoreKeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Hashing, sealing and the persistent store.
class StoreTest final : public QObject {
    Q_OBJECT

private slots:
    void md5_data();
    void md5();
    void aesKnownAnswer();
    void sealRoundTrip_data();
    void sealRoundTrip();
    void aesDecodeFailures_data();
    void aesDecodeFailures();
    void valuesSurviveReopen();
    void unreadableValuesReadAsNothing();
    void damagedFileStartsFresh_data();
    void damagedFileStartsFresh();
    void unwritableStoreKeepsFile_data();
    void unwritableStoreKeepsFile();
    void ownerOnlyAccess();
    void deviceIdStableAndRenewed();
    void emptyListRemovesKey();
    void channelAddressesSurvive_data();
    void channelAddressesSurvive();
};

namespace {
// SHA-256 of the whole file, so a test can tell whether the store changed the bytes; a missing or
// unopenable file gives an empty array, which never equals a real hash.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A healthy store file holding cachedCheck = 5, closed.
void writeHealthyStore(const QString &path)
{
    // The store closes when s leaves scope at the end of the function, so the caller gets a
    // finished file to damage or lock.
    SettingsStore s(path);
    s.setInteger(u"cachedCheck"_s, 5);
}

// Names of files the store set aside as damaged; an empty list means the store kept its file in
// place.
QStringList movedAside(const QString &folder)
{
    return QDir(folder).entryList({u"*.damaged-*"_s});
}
} // namespace

void StoreTest::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::addRow("empty") << u""_s << u"d41d8cd98f00b204e9800998ecf8427e"_s;
    QTest::addRow("abc") << u"abc"_s << u"900150983cd24fb0d6963f7d28e17f72"_s;
    QTest::addRow("chinese is hashed as utf-8") << u"中文"_s << u"a7bac2239fcdcb3a067903d8077c4a07"_s;
}

// MD5 known answers, lower-case hex of the UTF-8 bytes.
void StoreTest::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(md5Encode(text), digest);
    // Names are hashed before they are stored: the stored key never holds the plain name and
    // equals md5Encode of it.
    QVERIFY(!SettingsStore::storedKey(u"cachedCheck"_s).contains(u"cachedCheck"_s));
    QCOMPARE(SettingsStore::storedKey(u"cachedCheck"_s), md5Encode(u"cachedCheck"_s));
}

// AES-128-CBC/PKCS7 against vectors computed with openssl enc.
void StoreTest::aesKnownAnswer()
{
    auto &s = BuildSettings::instance();
    // Copy of the process-wide settings, put back at the end so the test key does not carry into
    // later tests.
    const auto saved = s;
    s.aesKey = u"0123456789abcdef"_s;
    s.aesIv = u"fedcba9876543210"_s;
    // printf 'hello' | openssl enc -aes-128-cbc -K 30313233343536373839616263646566 -iv 66656463626139383736353433323130 -base64
    QCOMPARE(aesEncode(u"hello"_s), u"e+3OsGVfOJQQaXifNkYgkQ=="_s);
    QCOMPARE(aesDecode(u"e+3OsGVfOJQQaXifNkYgkQ=="_s), u"hello"_s);
    s = saved;
}

void StoreTest::sealRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("empty") << QString();
    QTest::addRow("chinese") << u"中央电视台 CCTV-1 综合"_s;
    QTest::addRow("exactly one block") << u"0123456789abcdef"_s;
    QTest::addRow("json") << u"[{\"name\":\"a\",\"url\":\"http://x/y\",\"from\":\"url\"}]"_s;
}

void StoreTest::sealRoundTrip()
{
    QFETCH(QString, text);
    const QString sealed = aesEncode(text);
    // Even empty text seals to something non-empty, since PKCS7 always adds at least one byte of
    // padding; the 16-byte row pads out to two blocks.
    QVERIFY(!sealed.isEmpty());
    QCOMPARE(aesDecode(sealed), text);
}

void StoreTest::aesDecodeFailures_data()
{
    QTest::addColumn<QString>("input");
    // A real sealed value is used for the line-break rows, so that only the inserted break makes
    // them fail.
    const QString good = aesEncode(u"some secret text"_s);
    QTest::addRow("empty") << QString();
    QTest::addRow("not base64") << u"%%%not base64%%%"_s;
    QTest::addRow("line break inside") << good.left(8) + u"\n"_s + good.mid(8);
    QTest::addRow("trailing line break") << good + u"\n"_s;
    // 15 bytes decode cleanly from base64 but are not a whole number of 16-byte AES blocks.
    QTest::addRow("not whole blocks") << QString::fromLatin1(QByteArray(15, 'x').toBase64());
    // One whole block of zeros, which this row expects to fail the PKCS7 padding check after
    // decryption.
    QTest::addRow("bad padding") << QString::fromLatin1(QByteArray(16, '\0').toBase64());
    QTest::addRow("non latin") << u"中文中文中文中文"_s;
}

// aesDecode never throws and gives "" for every malformed input.
void StoreTest::aesDecodeFailures()
{
    QFETCH(QString, input);
    QCOMPARE(aesDecode(input), QString());
}

void StoreTest::valuesSurviveReopen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.sqlite"_s);
    {
        // a and b are two handles on the same file open at once; each write through a is read
        // through b straight away, without reopening.
        SettingsStore a(path);
        QVERIFY(a.isOpen());
        a.setInteger(u"cachedTvState"_s, 1);
        a.setSealedText(u"cachedUrl"_s, u"http://127.0.0.1/list.m3u"_s);
        a.setText(u"cachedMediaMovieSort"_s, u"2"_s);
        SettingsStore b(path);
        QCOMPARE(b.integer(u"cachedTvState"_s), std::optional<qint64>(1));
        a.setInteger(u"cachedTvState"_s, 7);
        QCOMPARE(b.integer(u"cachedTvState"_s), std::optional<qint64>(7));
    }
    SettingsStore again(path);
    // Reopening a healthy file leaves it writable and sets nothing aside.
    QVERIFY(again.canSave());
    QVERIFY(movedAside(dir.path()).isEmpty());
    QCOMPARE(again.integer(u"cachedTvState"_s), std::optional<qint64>(7));
    QCOMPARE(again.sealedText(u"cachedUrl"_s), u"http://127.0.0.1/list.m3u"_s);
    QCOMPARE(again.text(u"cachedMediaMovieSort"_s), std::optional<QString>(u"2"_s));
    // A value written as text does not read as an integer, even when the text is digits: each
    // value keeps the kind it was written with.
    QVERIFY(!again.integer(u"cachedMediaMovieSort"_s).has_value());
    again.removeName(u"cachedTvState"_s);
    QVERIFY(!again.integer(u"cachedTvState"_s));
}

// A damaged value or one sealed with other key material reads as nothing stored.
void StoreTest::unreadableValuesReadAsNothing()
{
    QTemporaryDir dir;
    SettingsStore s(dir.filePath(u"s.sqlite"_s));
    // Plain text stored under a name that is then read sealed: the unsealing fails, so it reads as
    // empty text and no array.
    s.setText(u"cachedChannelLists"_s, u"garbage"_s);
    QCOMPARE(s.sealedText(u"cachedChannelLists"_s), QString());
    QVERIFY(!s.sealedArray(u"cachedChannelLists"_s));

    auto &b = BuildSettings::instance();
    const auto saved = b;
    // The value is sealed under another key and the settings are restored before reading, so
    // reading with the build's key fails.
    b.aesKey = u"anotherkey123456"_s;
    s.setSealedJson(u"cachedMyChannelLists"_s, u"[{\"name\":\"x\"}]"_s);
    b = saved;
    QVERIFY(!s.sealedArray(u"cachedMyChannelLists"_s));

    s.setSealedText(u"cachedMovieNetworkFolder"_s, u"{not json"_s);
    QVERIFY(!s.sealedObject(u"cachedMovieNetworkFolder"_s));
    // Well-formed JSON that is an array still reads as no object.
    s.setSealedText(u"cachedMovieNetworkFolder"_s, u"[1,2]"_s);
    QVERIFY(!s.sealedObject(u"cachedMovieNetworkFolder"_s));
}

void StoreTest::damagedFileStartsFresh_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addRow("not a database") << u"garbage"_s;
    QTest::addRow("corrupt table pages") << u"pages"_s;
}

// A file SQLite finds is not a database, or is corrupt, is kept aside and a fresh store starts.
void StoreTest::damagedFileStartsFresh()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.sqlite"_s);
    // For damaged pages a healthy store must exist first; the other row writes over a path with no
    // file yet.
    if (damage == u"pages"_s)
        writeHealthyStore(path);
    {
        QFile f(path);
        QVERIFY(f.open(damage == u"pages"_s ? QIODevice::ReadWrite : QIODevice::WriteOnly));
        // Every page after the one holding the file header: the table and its index.
        if (damage == u"pages"_s) {
            // At least two 4096-byte pages, so there is something after the header page to
            // overwrite.
            QVERIFY(f.size() >= 8192);
            QVERIFY(f.seek(4096));
        }
        // Worked sizes: a 12288-byte healthy file gets 8192 bytes of 'z' from offset 4096 on; the
        // "garbage" row opens WriteOnly, which truncates, and leaves exactly 4096 bytes of 'z'.
        f.write(QByteArray(damage == u"pages"_s ? f.size() - 4096 : 4096, 'z'));
    }
    // Hash of the damaged bytes, matched below against the one file set aside to show it was kept
    // unchanged.
    const QByteArray damaged = fileHash(path);
    SettingsStore s(path);
    QVERIFY(s.isOpen());
    QVERIFY(s.canSave());
    QVERIFY(!s.integer(u"cachedCheck"_s));
    s.setInteger(u"cachedCheck"_s, 6);
    QCOMPARE(s.integer(u"cachedCheck"_s), std::optional<qint64>(6));
    const auto aside = movedAside(dir.path());
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileHash(dir.filePath(aside.first())), damaged);
}

void StoreTest::unwritableStoreKeepsFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("readable");
    // The -wal file cannot be created, as on a full disk.
    QTest::addRow("no room for the -wal file") << u"wal"_s << true;
    QTest::addRow("busy: locked by another program") << u"lock"_s << true;
    QTest::addRow("store path is a folder") << u"folder"_s << false;
    // The owner's choice holds for root too, who could write the file all the same.
    QTest::addRow("made read-only by its owner (0400)") << u"read-only"_s << true;
}

// A store that cannot be opened for writing is never moved aside: its values are read, the
// changes of this run are kept in memory (the file stays as it was), and it is said once.
void StoreTest::unwritableStoreKeepsFile()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.sqlite"_s);
    // Stays invalid unless the lock row opens it; isValid is checked before closing it.
    QSqlDatabase locker;
    if (obstacle == u"folder"_s) {
        // A folder where the file should be: nothing can be read, so this row expects readable
        // false.
        QVERIFY(QDir().mkpath(path));
    } else {
        writeHealthyStore(path);
        if (obstacle == u"wal"_s)
            QVERIFY(QDir().mkpath(path + u"-wal"_s));
        if (obstacle == u"read-only"_s)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    }
    if (obstacle == u"lock"_s) {
        locker = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
        locker.setDatabaseName(path);
        QVERIFY(locker.open());
        QSqlQuery q(locker);
        // Exclusive locking mode plus an open exclusive transaction with a write keeps the lock
        // held by this connection until it closes, so the store under test cannot write.
        QVERIFY(q.exec(u"PRAGMA locking_mode=EXCLUSIVE"_s));
        QVERIFY(q.exec(u"BEGIN EXCLUSIVE"_s));
        QVERIFY(q.exec(u"INSERT OR REPLACE INTO prefs (key, kind, text_value, int_value) VALUES ('x', 1, NULL, 1)"_s));
    }
    const QByteArray before = fileHash(path);
    QSignalSpy told(&StoreHealth::instance(), &StoreHealth::cannotSave);
    // StoreHealth lasts for the whole run, so only the first row that cannot save sees cannotSave
    // emitted; rows after it expect no new signal.
    const bool toldBefore = !StoreHealth::instance().canSave();
    {
        SettingsStore s(path);
        QVERIFY(!s.canSave());
        QVERIFY(!StoreHealth::instance().canSave());
        // Told exactly once on opening, or not at all if an earlier row was already told.
        QCOMPARE(told.size(), toldBefore ? 0 : 1);
        QCOMPARE(s.isOpen(), readable);
        QCOMPARE(s.integer(u"cachedCheck"_s), readable ? std::optional<qint64>(5) : std::nullopt);
        // Written values and removals read back through every handle on the file.
        s.setInteger(u"cachedCheck"_s, 7);
        s.setSealedText(u"cachedUrl"_s, u"http://127.0.0.1/a,b"_s);
        SettingsStore other(path);
        // other is a second handle on the same path; it sees the changes s holds in memory, and
        // its removal is seen by s in turn.
        QCOMPARE(other.integer(u"cachedCheck"_s), std::optional<qint64>(7));
        QCOMPARE(other.sealedText(u"cachedUrl"_s), u"http://127.0.0.1/a,b"_s);
        other.removeName(u"cachedCheck"_s);
        QVERIFY(!s.integer(u"cachedCheck"_s));
        QVERIFY(!s.contains(SettingsStore::storedKey(u"cachedCheck"_s)));
        // The writes and the removal raise no further notice.
        QCOMPARE(told.size(), toldBefore ? 0 : 1);
    }
    if (locker.isValid()) {
        locker.close();
        // The handle is dropped before removeDatabase, since Qt's removeDatabase expects no
        // QSqlDatabase object still using that connection.
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"locker"_s);
    }
    QVERIFY(movedAside(dir.path()).isEmpty());
    QVERIFY(QFileInfo(path).exists());
    // The file's bytes are exactly as before: nothing of this run reached the disk.
    QCOMPARE(fileHash(path), before);
    if (obstacle == u"read-only"_s)
        QCOMPARE(QFileInfo(path).permissions() & 0x7077, QFileDevice::Permissions(0x4000));
}

// The store's folder and files are the owner's alone, whatever the umask; an older store's
// wider rights are narrowed.
void StoreTest::ownerOnlyAccess()
{
    QTemporaryDir dir;
    // A nested folder that does not exist yet, so the store has to create it.
    const QString folder = dir.filePath(u"data/Tarvix"_s);
    const QString path = folder + u"/s.sqlite"_s;
    // With a umask of 0, new files and folders would be created open to everyone unless the store
    // narrows them itself; the old umask is restored at the end.
    const mode_t umaskBefore = ::umask(0);
    {
        SettingsStore s(path);
        s.setInteger(u"cachedCheck"_s, 1);
        // 0x7000 is read, write and execute for the owner, with nothing for group or others.
        QCOMPARE(QFileInfo(folder).permissions() & 0x7077, QFileDevice::Permissions(0x7000));
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
            QVERIFY2(QFileInfo(path + suffix).isFile(), qPrintable(suffix));
            // 0x6000 is read and write for the owner only, checked for the main file and both
            // SQLite side files.
            QCOMPARE(QFileInfo(path + suffix).permissions() & 0x7077, QFileDevice::Permissions(0x6000));
        }
    }
    // Wider rights, as an older store might have them: 0x7077 on the folder, and 0x6066, read and
    // write for owner, group and others, on the file.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7077)));
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6066)));
    {
        SettingsStore s(path);
        QCOMPARE(QFileInfo(folder).permissions() & 0x7077, QFileDevice::Permissions(0x7000));
        QCOMPARE(QFileInfo(path).permissions() & 0x7077, QFileDevice::Permissions(0x6000));
        QCOMPARE(QFileInfo(path + u"-wal"_s).permissions() & 0x7077, QFileDevice::Permissions(0x6000));
    }
    // Only the rights of group and others go: a folder the owner made read-only (0555) stays
    // read-only to the owner (0500), never made writable.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x5555)));
    {
        SettingsStore s(path);
        // 0x5000 is owner read and execute: the group and other bits are removed and owner write
        // is not added.
        QCOMPARE(QFileInfo(folder).permissions() & 0x7077, QFileDevice::Permissions(0x5000));
    }
    // Owner write is given back so the QTemporaryDir can delete the folder.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7700)));
    ::umask(umaskBefore);
}

void StoreTest::deviceIdStableAndRenewed()
{
    QTemporaryDir dir;
    SettingsStore s(dir.filePath(u"s.sqlite"_s));
    const QString first = getDeviceID(s);
    // A version-1 UUID in lower-case hex: the third group starts with 1 and the fourth with 8, 9,
    // a or b.
    static const QRegularExpression v1(u"^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QVERIFY2(v1.match(first).hasMatch(), qPrintable(first));
    QCOMPARE(getDeviceID(s), first);
    // The ID is kept under "deviceID", and that stored value is what the second call gave back.
    QCOMPARE(s.getString(u"deviceID"_s), std::optional<QString>(first));
    s.remove(u"deviceID"_s);
    // With the stored ID removed, a new one is made, different from the first.
    const QString second = getDeviceID(s);
    QVERIFY(second != first);
    QVERIFY(v1.match(second).hasMatch());
}

void StoreTest::emptyListRemovesKey()
{
    QTemporaryDir dir;
    SettingsStore s(dir.filePath(u"s.sqlite"_s));
    s.setSealedList(u"cachedMyChannelLists"_s, {u"{\"name\":\"a\",\"url\":\"u\",\"from\":\"url\"}"_s});
    QCOMPARE(s.sealedArray(u"cachedMyChannelLists"_s)->size(), 1);
    // An empty list removes the stored key instead of storing an empty array.
    s.setSealedList(u"cachedMyChannelLists"_s, {});
    QVERIFY(!s.contains(SettingsStore::storedKey(u"cachedMyChannelLists"_s)));
}

void StoreTest::channelAddressesSurvive_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("storedUrls");   // the "urls" member as stored
    QTest::addRow("comma in a query string")
        << QStringList{u"http://h/live.m3u8?ch=1,2&q=a"_s} << uR"(["http://h/live.m3u8?ch=1,2&q=a"])"_s;
    QTest::addRow("alternatives, one with commas")
        << QStringList{u"http://a/1"_s, u"http://b/x?l=en,zh,ja"_s, u"rtmp://c/3"_s}
        << uR"(["http://a/1","http://b/x?l=en,zh,ja","rtmp://c/3"])"_s;
    QTest::addRow("trailing comma")
        << QStringList{u"http://a/1,"_s, u"http://b/2"_s} << uR"(["http://a/1,","http://b/2"])"_s;
    QTest::addRow("no commas keep the joined text")
        << QStringList{u"http://a/1"_s, u"http://b/2"_s} << uR"("http://a/1,http://b/2")"_s;
}

// A channel's addresses come back from the store exactly as the playlist gave them.
void StoreTest::channelAddressesSurvive()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, storedUrls);
    QTemporaryDir dir;
    SettingsStore s(dir.filePath(u"s.sqlite"_s));
    QString m3u = u"#EXTM3U\n"_s;
    // Every address gets the same name "A" and group "G", so the playlist parses to one channel
    // holding all the addresses.
    for (const QString &address : addresses)
        m3u += u"#EXTINF:-1 group-title=\"G\",A\n"_s + address + u'\n';
    ChannelListStore live(s);
    QVERIFY(live.activate(MyChannelList{u"n"_s, u"http://list"_s, u"url"_s}, m3u, u"Undefined Group"_s));
    QVERIFY(s.sealedText(StoreKeys::channelLists).contains(u"\"urls\":"_s + storedUrls));
    // A second ChannelListStore over the same store reads the list back from what was saved.
    const auto groups = ChannelListStore(s).activeList();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().channels.size(), 1);
    QCOMPARE(groups.first().channels.first().urls, addresses);
}

TARVIX_TEST_GUILESS_MAIN(StoreTest)
#include "test_store.moc"
