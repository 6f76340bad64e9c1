#include "files/FileKinds.h"
#include "files/FolderPlayList.h"
#include "files/WebdavAddress.h"
#include "files/WebdavListingParser.h"
#include "support/MediaFixtures.h"
#include "support/WebdavServer.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString user = u"tarvix"_s;
const QString password = u"s3cret pass"_s;

struct Reply {
    int status = 0;
    QByteArray body;
};

} // namespace

// WebDAV listings and file addresses against a real server (rclone) over a real folder tree.
class WebdavTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listsFolders_data();
    void listsFolders();
    void hiddenOnlyFolderShowsNothing();
    void playListAddressesReachTheFiles();

private:
    Reply send(const QByteArray &method, const QString &url, const QByteArray &depth = {});
    QString clientAddress() const { return WebdavAddress::clientAddress(m_server.address()); }

    QNetworkAccessManager m_manager;
    WebdavServer m_server;
    QString m_root;
};

void WebdavTest::initTestCase()
{
    if (!WebdavServer::rcloneAvailable() || !MediaFixtures::ffmpegAvailable())
        QSKIP("rclone and ffmpeg are needed (scripts/install-deps.sh installs them)");
    QString error;
    m_root = buildFileTree(&error);
    QVERIFY2(!m_root.isEmpty(), qPrintable(error));
    QVERIFY2(m_server.start(m_root, user, password, u"/dav"_s), qPrintable(m_server.lastError()));
}

Reply WebdavTest::send(const QByteArray &method, const QString &url, const QByteArray &depth)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization",
                         "Basic " + WebdavAddress::credentialText(user, password).toLatin1());
    if (!depth.isEmpty())
        request.setRawHeader("Depth", depth);
    request.setTransferTimeout(10000);
    QNetworkReply *reply = m_manager.sendCustomRequest(request, method);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(15000);
    Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return r;
}

void WebdavTest::listsFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("requested");
    QTest::addRow("movies") << u"/movies"_s << u"/movies/"_s;
    QTest::addRow("movies, href of the folder without slash") << u"/movies"_s << u"/movies"_s;
    QTest::addRow("sub-folder with a space") << u"/movies/Season 1/"_s << u"/movies/Season%201"_s;
    QTest::addRow("music") << u"/music"_s << u"/music/"_s;
    QTest::addRow("server root") << u""_s << u"/"_s;
}

// Every entry of the folder arrives once, decoded, with its kind and size; the folder itself
// does not.
void WebdavTest::listsFolders()
{
    QFETCH(QString, folder);
    QFETCH(QString, requested);
    const Reply reply = send("PROPFIND", m_server.address() + requested, "1");
    QCOMPARE(reply.status, 207);
    const auto entries = WebdavListingParser::parse(reply.body, clientAddress(), folder);
    QVERIFY(entries);

    const QDir dir(m_root + folder);
    QSet<QString> expected;
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        expected.insert(info.fileName() + (info.isDir() ? u"/"_s : QString()));
    QSet<QString> got;
    QString prefix = folder;
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    for (const FolderEntry &e : *entries) {
        got.insert(e.name + (e.isFolder ? u"/"_s : QString()));
        QCOMPARE(e.path, prefix + e.name + (e.isFolder ? u"/"_s : QString()));
        if (!e.isFolder)
            QCOMPARE(e.size, QFileInfo(dir.filePath(e.name)).size());
        QVERIFY(e.modified.isValid());
    }
    QCOMPARE(got, expected);
    QCOMPARE(qsizetype(got.size()), entries->size());
}

// A folder holding only .DS_Store and Thumbs.db lists both, and a listing shows neither.
void WebdavTest::hiddenOnlyFolderShowsNothing()
{
    const Reply reply = send("PROPFIND", m_server.address() + u"/hidden/"_s, "1");
    QCOMPARE(reply.status, 207);
    const auto entries = WebdavListingParser::parse(reply.body, clientAddress(), u"/hidden"_s);
    QVERIFY(entries);
    QCOMPARE(entries->size(), 2);
    for (const FolderEntry &e : *entries)
        QVERIFY(!FileKinds::isShown(e, u""_s));
}

// The addresses handed to players, names with " #%?+" and Chinese included, fetch the files.
void WebdavTest::playListAddressesReachTheFiles()
{
    const Reply reply = send("PROPFIND", m_server.address() + u"/movies/"_s, "1");
    const auto entries = WebdavListingParser::parse(reply.body, clientAddress(), u"/movies"_s);
    QVERIFY(entries);
    FolderEntry chosen;
    for (const FolderEntry &e : *entries) {
        if (e.name == u"100% fun?.mp4"_s)
            chosen = e;
    }
    QVERIFY(!chosen.name.isEmpty());
    const FileChoice choice = FolderPlayList::webdav(clientAddress()).choose(*entries, chosen);
    QCOMPARE(choice.kind, FileKinds::FileKind::Video);
    QCOMPARE(choice.items.value(choice.index).name, chosen.name);
    QStringList names;
    for (const Item &item : choice.items)
        names.append(*item.name);
    QCOMPARE(names, (QStringList{u".trailer.mp4"_s, u"100% fun?.mp4"_s, u"B.MKV"_s, u"a.mkv"_s,
                                 u"c++ guide.mp4"_s, u"my film #1.mp4"_s, u"电影.mp4"_s}));
    const qint64 videoSize = QFileInfo(MediaFixtures::instance().videoWithAudio()).size();
    for (const Item &item : choice.items) {
        const Reply file = send("GET", *item.url);
        QVERIFY2(file.status == 200, qPrintable(*item.url));
        QCOMPARE(file.body.size(), videoSize);
    }
    const Item &film = choice.items.last();
    QCOMPARE(film.subtitles.size(), 2);
    QCOMPARE(film.subtitles[0].displayTitle, u"电影.ass"_s);
    QFile gbk(m_root + u"/movies/电影.srt"_s);
    QVERIFY(gbk.open(QIODevice::ReadOnly));
    QCOMPARE(send("GET", film.subtitles[1].url).body, gbk.readAll());
}

QTEST_GUILESS_MAIN(WebdavTest)
#include "test_webdav.moc"
