/*
 * Checks WebDAV browsing against a real rclone server over a folder tree built on disk, and
 * against two in-process loopback HTTP servers scripted to redirect, stall, stream without end or
 * serve odd names. initTestCase has to run first: it builds the tree, starts all three servers and
 * registers the scripted routes that the later cases depend on. Raw PROPFIND and GET requests go
 * through send(), and their bodies are parsed with WebdavListingParser. WebdavClient cases go
 * through pingOutcome() and listing(), which spin the event loop until the client's callback
 * fires. The last cases run the tarvix-webdav tool as a child process while this process keeps
 * serving it.
 */
#include "core/FileKinds.h"
#include "core/FolderPlayList.h"
#include "core/WebdavAddress.h"
#include "core/WebdavClient.h"
#include "core/WebdavListingParser.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/WebdavServer.h"
#include "tool/Formatting.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

namespace {

// The login the rclone server starts with; every request, client and tool run here sends it unless
// a data row swaps in a wrong one.
const QString user = u"tarvix"_s;
const QString password = u"s3cret pass"_s;

// Status and whole body of one reply from send(); status stays 0 when the reply carries no HTTP
// status, for example when no connection was made or the wait ran out.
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
    void connectionTest_data();
    void connectionTest();
    void connectionTestEndsOnSilentServers();
    void clientListing_data();
    void clientListing();
    void listingCancelledAndAbandoned();
    void loginStaysWithItsOrigin_data();
    void loginStaysWithItsOrigin();
    void hostileListingsEnd_data();
    void hostileListingsEnd();
    void tool_data();
    void tool();

private:
    Reply send(const QByteArray &method, const QString &url, const QByteArray &depth = {});
    // Base address that the parser and play list are given, derived by WebdavAddress from the
    // server's own address.
    QString clientAddress() const { return WebdavAddress::clientAddress(m_server.address()); }

    // Shared by every send(); each reply is handed back to the event loop for deletion once its
    // status and body are copied out.
    QNetworkAccessManager m_manager;
    // The rclone-backed server over m_root, started once in initTestCase and kept for the whole
    // run.
    WebdavServer m_server;
    // Misbehaves on purpose: redirects elsewhere, listings that never end or trickle.
    LoopbackHttpServer m_hostile;
    // A second origin on its own port and the target of redirects; its request log shows whether
    // anything, the login included, ever reached it.
    LoopbackHttpServer m_elsewhere;
    // Root of the on-disk tree; expected listings, sizes and file bytes are read straight from it.
    QString m_root;
};

void WebdavTest::initTestCase()
{
    // Without these tools neither the tree nor the server can exist, so the whole class is skipped
    // rather than failed.
    if (!WebdavServer::rcloneAvailable() || !MediaFixtures::ffmpegAvailable())
        QSKIP("rclone and ffmpeg are needed (scripts/install-deps.sh installs them)");
    QString error;
    // buildFileTree fills error and returns an empty path when it cannot build the tree.
    m_root = buildFileTree(&error);
    QVERIFY2(!m_root.isEmpty(), qPrintable(error));
    // Serves m_root under the /dav prefix with the shared login; later cases build their URLs from
    // m_server.address().
    QVERIFY2(m_server.start(m_root, user, password, u"/dav"_s), qPrintable(m_server.lastError()));

    QVERIFY(m_hostile.start());
    QVERIFY(m_elsewhere.start());
    // An empty 200 at /dav/ on the other origin, so any request that reaches it is answered and
    // shows up in its log.
    m_elsewhere.setBody(u"/dav/"_s, {}, "text/plain", 200);
    // A plain HTML page on the hostile origin: the same-server redirect target that would turn the
    // connection test into a fetch of a non-WebDAV page.
    m_hostile.setBody(u"/page/"_s, "<html>welcome</html>", "text/html", 200);
    m_hostile.setBody(u"/end/"_s, {}, "text/plain", 200);
    // An absolute Location on the other port, so following /away/ would leave the origin; the tool
    // row "sent elsewhere" expects it not to be followed.
    const QByteArray away = "http://localhost:" + QByteArray::number(m_elsewhere.port()) + "/dav/";
    m_hostile.setHandler(u"/away/"_s, [away](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response{302, {}, {}, {{"Location", away}}};
    });
    // 207 headers come at once (the connection test passes); the body never ends or trickles.
    m_hostile.setStreaming(u"/end/endless/"_s, 207, "application/xml",
                           R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">)",
                           QByteArray(64 * 1024, ' '), 0, 80 * 1024 * 1024);
    // Same status and type as the endless route, but the body comes in tiny pieces, so only the
    // deadline (800 ms in its data row) can end the listing.
    m_hostile.setStreaming(u"/end/trickle/"_s, 207, "application/xml", "<", "D", 100, 1000);
    // A folder whose one file is named with a terminal control sequence and a tab.
    const QByteArray names = R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">)"
        R"(<D:response><D:href>/names/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype>)"
        R"(</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>)"
        R"(<D:response><D:href>/names/a%1B%5B2Jb%09c%5C.mp4</D:href><D:propstat><D:prop><D:resourcetype/>)"
        R"(<D:getcontentlength>10</D:getcontentlength><D:getlastmodified>Mon, 12 Jan 2026 10:00:00 GMT</D:getlastmodified>)"
        R"(</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>)";
    // A scripted folder whose one entry has a name the tool must escape before printing.
    m_hostile.setHandler(u"/names/"_s, [names](const LoopbackHttpServer::Request &r) {
        // OPTIONS gets a DAV header, so the connection check passes; every other method gets the
        // listing.
        if (r.method == "OPTIONS")
            return LoopbackHttpServer::Response{200, {}, {}, {{"DAV", "1"}}};
        return LoopbackHttpServer::Response{207, "application/xml", names, {}};
    });
}

// Sends one request with a Basic login and waits up to 15 s for it to finish; the 10 s transfer
// timeout ends a stalled transfer first, so the wait normally ends with a finished reply.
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
    // The spy is created only after the request is sent, so a reply that has already finished
    // would never signal again; waiting on it would just burn the full 15 s.
    if (!reply->isFinished())
        finished.wait(15000);
    // Read even if the wait ran out: a timed-out reply gives status 0 and whatever body arrived,
    // and the caller's comparison then fails.
    Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return r;
}

// folder is the path the parser is told it is listing, and requested is the URL path actually
// sent; the rows vary the trailing slash and percent-encoding, and the empty folder stands for the
// server root.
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
    // Depth 1 asks for the folder and its direct children; the parser has to drop the folder's own
    // response.
    const Reply reply = send("PROPFIND", m_server.address() + requested, "1");
    QCOMPARE(reply.status, 207);
    const auto entries = WebdavListingParser::parse(reply.body, clientAddress(), folder);
    QVERIFY(entries);

    // Expected names come from the disk, hidden entries included, with a slash marking folders, so
    // a file and a folder of the same name stay distinct.
    const QDir dir(m_root + folder);
    QSet<QString> expected;
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        expected.insert(info.fileName() + (info.isDir() ? u"/"_s : QString()));
    QSet<QString> got;
    // For folder /movies, the expected path of a.mkv is /movies/a.mkv and of Season 1 is
    // /movies/Season 1/: decoded, with a slash after folders.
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
    // The set comparison hides duplicates, so the counts are compared too: an entry listed twice
    // makes entries larger than got.
    QCOMPARE(qsizetype(got.size()), entries->size());
}

// A folder holding only .DS_Store and Thumbs.db lists both, and a listing shows neither.
void WebdavTest::hiddenOnlyFolderShowsNothing()
{
    // The server still lists both files; hiding them is FileKinds::isShown's job, which is checked
    // entry by entry.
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
    // Found by its decoded name, so this also checks that the parser decoded the href.
    FolderEntry chosen;
    for (const FolderEntry &e : *entries) {
        if (e.name == u"100% fun?.mp4"_s)
            chosen = e;
    }
    QVERIFY(!chosen.name.isEmpty());
    // Choosing one video builds the play list from the folder's entries, with the chosen one at
    // choice.index.
    const FileChoice choice = FolderPlayList::webdav(clientAddress()).choose(*entries, chosen, u""_s);
    QCOMPARE(choice.kind, FileKinds::FileKind::Video);
    QCOMPARE(choice.items.value(choice.index).name, chosen.name);
    QStringList names;
    for (const Item &item : choice.items)
        names.append(*item.name);
    // Only videos are listed, ordered without regard to case (a.mkv before B.MKV), with the
    // Chinese name last; folders, installers and subtitle files are left out.
    QCOMPARE(names, (QStringList{u"100% fun?.mp4"_s, u"a.mkv"_s, u"B.MKV"_s, u"c++ guide.mp4"_s,
                                 u"my film #1.mp4"_s, u"电影.mp4"_s}));
    // Each GET has to return exactly the fixture video's size, so the test relies on every video
    // in this tree being that file.
    const qint64 videoSize = QFileInfo(MediaFixtures::instance().videoWithAudio()).size();
    for (const Item &item : choice.items) {
        const Reply file = send("GET", *item.url);
        QVERIFY2(file.status == 200, qPrintable(*item.url));
        QCOMPARE(file.body.size(), videoSize);
    }
    // The last item is 电影.mp4; its first subtitle is checked by its shown title, and its second is
    // fetched and compared byte for byte with the file on disk.
    const Item &film = choice.items.last();
    QCOMPARE(film.subtitles.size(), 2);
    QCOMPARE(film.subtitles[0].displayTitle, u"电影.ass"_s);
    QFile gbk(m_root + u"/movies/电影.srt"_s);
    QVERIFY(gbk.open(QIODevice::ReadOnly));
    QCOMPARE(send("GET", film.subtitles[1].url).body, gbk.readAll());
}

namespace {

// Runs the client's connection test and waits for its outcome.
std::optional<WebdavClient::Outcome> pingOutcome(const WebdavClient &client, const QString &path,
                                                 int waitMs = 10000)
{
    // The callback is tied to this local object; listingCancelledAndAbandoned shows that a
    // destroyed context hears nothing, so a late outcome cannot write to the dead local.
    QObject context;
    std::optional<WebdavClient::Outcome> outcome;
    client.ping(path, &context, [&](WebdavClient::Outcome o) { outcome = o; });
    // QTRY_VERIFY returns from the function it sits in, and this function must return a value, so
    // the check is wrapped in a lambda; on a timeout the failure is recorded and an empty optional
    // is returned.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), waitMs); }();
    return outcome;
}

// Same pattern as pingOutcome with a 15 s wait; a listing that never arrives comes back as a
// default Listing, which the caller's comparison then rejects.
WebdavClient::Listing listing(const WebdavClient &client, const QString &path)
{
    QObject context;
    std::optional<WebdavClient::Listing> result;
    client.list(path, &context, [&](const WebdavClient::Listing &l) { result = l; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 15000); }();
    return result.value_or(WebdavClient::Listing());
}

} // namespace

// An empty address means the rclone server's. The last row points at port 1 on loopback, where
// nothing is expected to listen, so the failure comes from the connection itself.
void WebdavTest::connectionTest_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addRow("server root") << QString() << user << password << u""_s << true;
    QTest::addRow("folder with a space") << QString() << user << password << u"/movies/Season 1/"_s << true;
    QTest::addRow("wrong password") << QString() << user << u"wrong"_s << u""_s << false;
    QTest::addRow("unknown user") << QString() << u"nobody"_s << password << u"/movies"_s << false;
    QTest::addRow("missing folder") << QString() << user << password << u"/no such folder"_s << false;
    QTest::addRow("nothing listening") << u"http://127.0.0.1:1/dav"_s << user << password << u""_s << false;
}

// OPTIONS alone says yes to anything; the test fails for a wrong login or a missing folder.
void WebdavTest::connectionTest()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, path);
    QFETCH(bool, ok);
    WebdavClient client(address.isEmpty() ? m_server.address() : address, user, password);
    client.setTimeouts(WebdavClient::pingTimeoutMs);
    const auto outcome = pingOutcome(client, path);
    QCOMPARE(outcome, ok ? WebdavClient::Outcome::Ok : WebdavClient::Outcome::Failed);
}

// A server that never answers fails the test within the time-outs; a 207 whose body never
// ends passes it at once, judged by its headers.
void WebdavTest::connectionTestEndsOnSilentServers()
{
    LoopbackHttpServer http;
    QVERIFY(http.start());
    http.setSilent(u"/silent/"_s);
    http.setBody(u"/dav/"_s, {}, "text/plain", 200);
    // A 207 status and the start of some XML, then a stall: the ping has to decide on the status
    // and headers, not wait for a body that never completes.
    http.setStalling(u"/dav/folder/"_s, "<?xml version=\"1.0\"?><D:multistatus", 1 << 20, 207);
    // The same stall with a 401: a refused login fails even though the body never finishes.
    http.setStalling(u"/dav/denied/"_s, "<html>", 1 << 20, 401);

    WebdavClient silent(http.url(u"/silent"_s).toString(), user, password);
    silent.setTimeouts(WebdavClient::pingTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(pingOutcome(silent, u""_s), WebdavClient::Outcome::Failed);
    // 8 s is below pingOutcome's 10 s wait, so the client's own time-outs, not the helper, must
    // end the silent case.
    QVERIFY(clock.elapsed() < 8000);

    WebdavClient stalling(http.url(u"/dav"_s).toString(), user, password);
    stalling.setTimeouts(WebdavClient::pingTimeoutMs);
    clock.restart();
    QCOMPARE(pingOutcome(stalling, u"/folder"_s), WebdavClient::Outcome::Ok);
    QCOMPARE(pingOutcome(stalling, u"/denied"_s), WebdavClient::Outcome::Failed);
    // Exactly one PROPFIND reached /dav/folder/. It asks at Depth 0 for the folder alone, asks for
    // UTF-8, and carries the same Basic login that send() builds.
    const auto propfinds = http.requests(u"/dav/folder/"_s);
    QCOMPARE(propfinds.size(), 1);
    QCOMPARE(propfinds[0].method, "PROPFIND");
    QCOMPARE(propfinds[0].header("depth"), "0");
    QCOMPARE(propfinds[0].header("accept-charset"), "utf-8");
    QCOMPARE(propfinds[0].header("authorization"),
             "Basic " + WebdavAddress::credentialText(user, password).toLatin1());
    // The base address was probed with OPTIONS.
    QCOMPARE(http.requests(u"/dav/"_s).value(0).method, "OPTIONS");
}

void WebdavTest::clientListing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    // The count is read from disk, hidden entries included, so fixture files added to the tree
    // need no change here.
    QTest::addRow("movies") << u"/movies"_s << int(QDir(m_root + u"/movies"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size());
    QTest::addRow("empty folder") << u"/movies/empty/"_s << 0;
    QTest::addRow("server root") << u""_s << 3;
    // The path carries Chinese, a space, #, %, + and ?, all of which the client has to encode in
    // the request URL.
    QTest::addRow("chinese and symbols in the path") << u"/movies/合集 #1%+?/"_s << 1;
}

// The browser's listing through the client: every entry, the folder itself left out.
void WebdavTest::clientListing()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    const WebdavClient client(m_server.address(), user, password);
    const auto result = listing(client, path);
    QCOMPARE(result.outcome, WebdavClient::Outcome::Ok);
    QCOMPARE(result.status, 207);
    QCOMPARE(result.entries.size(), count);

    // A missing folder and a wrong login fail; so do garbage and a body of another kind.
    QCOMPARE(listing(client, u"/gone"_s).outcome, WebdavClient::Outcome::Failed);
    // A wrong password comes back with the server's 401 in status, not only as Failed.
    QCOMPARE(listing(WebdavClient(m_server.address(), user, u"x"_s), path).status, 401);
}

// Cancelling reports Cancelled; a destroyed context hears nothing; garbage and an empty
// multi-status are told apart.
void WebdavTest::listingCancelledAndAbandoned()
{
    LoopbackHttpServer http;
    QVERIFY(http.start());
    http.setSilent(u"/dav/slow/"_s);
    http.setBody(u"/dav/garbage/"_s, "<D:multistatus xmlns:D=\"DAV:\"><D:response>", "application/xml", 207);
    http.setBody(u"/dav/empty/"_s, "<D:multistatus xmlns:D=\"DAV:\"/>", "application/xml", 207);
    http.setBody(u"/dav/ok200/"_s, "<D:multistatus xmlns:D=\"DAV:\"/>", "application/xml", 200);
    const WebdavClient client(http.url(u"/dav"_s).toString(), user, password);

    QObject context;
    std::optional<WebdavClient::Listing> result;
    // list returns a handle; cancelling through it still runs the callback, with Cancelled.
    HttpCall call = client.list(u"/slow"_s, &context, [&](const WebdavClient::Listing &l) { result = l; });
    // Waits until the silent route holds the request, so the cancel hits a request in flight.
    QTRY_COMPARE(http.requests(u"/dav/slow/"_s).size(), 1);
    call.cancel();
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->outcome, WebdavClient::Outcome::Cancelled);

    bool heard = false;
    auto gone = std::make_unique<QObject>();
    // Here the context dies instead: the callback must never run, and the client must drop the
    // connection, which the server sees as no silent connection left open.
    client.list(u"/slow"_s, gone.get(), [&](const WebdavClient::Listing &) { heard = true; });
    QTRY_COMPARE(http.requests(u"/dav/slow/"_s).size(), 2);
    gone.reset();
    QTRY_COMPARE(http.openSilentConnections(), 0);
    QVERIFY(!heard);

    // Cut-off XML fails, a well-formed empty multistatus is a valid empty folder, and the same
    // body under 200 fails, because a listing is accepted only as a 207.
    QCOMPARE(listing(client, u"/garbage"_s).outcome, WebdavClient::Outcome::Failed);
    const auto empty = listing(client, u"/empty"_s);
    QCOMPARE(empty.outcome, WebdavClient::Outcome::Ok);
    QVERIFY(empty.entries.isEmpty());
    QCOMPARE(listing(client, u"/ok200"_s).outcome, WebdavClient::Outcome::Failed);
}

void WebdavTest::loginStaysWithItsOrigin_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("elsewhere");
    QTest::addRow("302 to another port") << 302 << true;
    QTest::addRow("307 to another port") << 307 << true;
    QTest::addRow("302 to a plain page of the same server") << 302 << false;
}

// A server that sends the connection test elsewhere fails it: the login never reaches another
// origin, and an OPTIONS turned into a GET of a web page is no WebDAV server.
void WebdavTest::loginStaysWithItsOrigin()
{
    QFETCH(int, status);
    QFETCH(bool, elsewhere);
    // Either another port on localhost or a page of the same hostile server; toEncoded puts the
    // target into the Location header as an absolute URL.
    const QUrl target = elsewhere ? QUrl(u"http://localhost:%1/dav/"_s.arg(m_elsewhere.port()))
                                  : m_hostile.url(u"/page/"_s);
    // Re-registered on each row so that /jump/ answers with this row's status; the logs are
    // cleared so the checks below see only this row's requests.
    m_hostile.setHandler(u"/jump/"_s, [status, target](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response{status, {}, {}, {{"Location", target.toEncoded()}}};
    });
    m_elsewhere.clearRequests();
    m_hostile.clearRequests();
    WebdavClient client(m_hostile.url(u"/jump"_s).toString(), user, password);
    client.setTimeouts(WebdavClient::pingTimeoutMs);
    QCOMPARE(pingOutcome(client, u""_s), WebdavClient::Outcome::Failed);
    QCOMPARE(listing(client, u""_s).outcome, WebdavClient::Outcome::Failed);
    // Nothing reached the other origin, so the login never left this one, and /page/ was never
    // fetched, so the redirect was not followed at all.
    QVERIFY(m_elsewhere.requests().isEmpty());
    QVERIFY(m_hostile.requests(u"/page/"_s).isEmpty());
}

void WebdavTest::hostileListingsEnd_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QString>("reason");
    // The endless row keeps the client's normal deadline, so its size bound has to end it first;
    // the trickle row's 800 ms lets the deadline end it.
    QTest::addRow("endless listing") << u"/endless"_s << WebdavClient::listingDeadlineMs
                                     << u"The server's reply is too large"_s;
    QTest::addRow("trickle") << u"/trickle"_s << 800 << u"The server did not answer in time"_s;
}

// A listing that never ends is cut at its size bound, one that trickles at its deadline: a
// failed listing that says why, and the connection is let go.
void WebdavTest::hostileListingsEnd()
{
    QFETCH(QString, path);
    QFETCH(int, deadlineMs);
    QFETCH(QString, reason);
    WebdavClient client(m_hostile.url(u"/end"_s).toString(), user, password);
    client.setListingDeadline(deadlineMs);
    QElapsedTimer clock;
    clock.start();
    const auto result = listing(client, path);
    QCOMPARE(result.outcome, WebdavClient::Outcome::Failed);
    QCOMPARE(result.reason, reason);
    QVERIFY(result.entries.isEmpty());
    // Both rows must end well within 10 s; the endless one by size, not by waiting.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // The client has to close the connection, not only stop reading, so the server ends with no
    // connection left open.
    QTRY_COMPARE(m_hostile.openSilentConnections(), 0);
}

void WebdavTest::tool_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    const QString address = m_server.address();
    const QString movies = address + u"/movies/"_s;
    // The size column of every video as the tool formats it, between tabs; the date column is not
    // part of the expectation and is checked separately in tool().
    const QString video = u"\t"_s + formatFileSize(QFileInfo(MediaFixtures::instance().videoWithAudio()).size()) + u"\t"_s;
    // Folders come first, then files, each group in case-blind name order, as kind, name, size (-
    // for folders) and encoded address; folder.mp4 is a folder despite its suffix, and the
    // folder's subtitle files do not appear.
    QTest::addRow("movies") << QStringList{u"--movies"_s, address, u"movies"_s} << password << 0
        << QStringList{u"folder\tempty\t-\t"_s + movies + u"empty/"_s,
                       u"folder\tfolder.mp4\t-\t"_s + movies + u"folder.mp4/"_s,
                       u"folder\tSeason 1\t-\t"_s + movies + u"Season%201/"_s,
                       u"folder\t合集 #1%+?\t-\t"_s + movies + u"%E5%90%88%E9%9B%86%20%231%25%2B%3F/"_s,
                       u"video\t100% fun?.mp4"_s + video + movies + u"100%25%20fun%3F.mp4"_s,
                       u"video\ta.mkv"_s + video + movies + u"a.mkv"_s,
                       u"video\tB.MKV"_s + video + movies + u"B.MKV"_s,
                       u"video\tc++ guide.mp4"_s + video + movies + u"c%2B%2B%20guide.mp4"_s,
                       u"video\tmy film #1.mp4"_s + video + movies + u"my%20film%20%231.mp4"_s,
                       u"installer\tsetup.APK\t15B\t"_s + movies + u"setup.APK"_s,
                       u"installer\tsetup.apk\t15B\t"_s + movies + u"setup.apk"_s,
                       u"video\t电影.mp4"_s + video + movies + u"%E7%94%B5%E5%BD%B1.mp4"_s}
        << QString();
    // Two-column expectations: tool() then skips the size and address checks but still needs five
    // columns and a valid date.
    QTest::addRow("music, folder in the address") << QStringList{u"--music"_s, address + u"/music"_s} << password << 0
        << QStringList{u"audio\tb side.ogg"_s, u"audio\tSONG.FLAC"_s, u"audio\tsong.mp3"_s} << QString();
    QTest::addRow("wrong password") << QStringList{address} << u"wrong"_s << 1 << QStringList() << u"Connect Failed"_s;
    QTest::addRow("missing folder") << QStringList{address, u"/nothing"_s} << password << 1 << QStringList()
        << u"Connect Failed"_s;
    // Without a password the tool refuses before connecting and exits 2, as it does for a usage
    // error.
    QTest::addRow("no login") << QStringList{address} << QString() << 2 << QStringList()
        << u"Password Can Not Be Null"_s;
    QTest::addRow("unknown option") << QStringList{u"--films"_s, address} << password << 2 << QStringList()
        << u"usage:"_s;
    QTest::addRow("wrong password says why") << QStringList{address} << u"wrong"_s << 1 << QStringList()
        << u"Connect Failed: The server refused the login\n"_s;
    QTest::addRow("endless listing") << QStringList{m_hostile.url(u"/end"_s).toString(), u"/endless"_s} << password
        << 1 << QStringList() << u"Connection Error: The server's reply is too large\n"_s;
    // The control sequence, tab and backslash in the served name come out escaped as shown, so the
    // name can neither act on the terminal nor split the tab-separated columns.
    QTest::addRow("control characters in a name") << QStringList{m_hostile.url(u"/names"_s).toString()} << password
        << 0 << QStringList{u"video\ta\\x1B[2Jb\\tc\\\\.mp4"_s} << QString();
    QTest::addRow("sent elsewhere") << QStringList{m_hostile.url(u"/away"_s).toString()} << password << 1
        << QStringList() << u"Connect Failed: The server sent it elsewhere (HTTP 302); not followed\n"_s;
}

// tarvix-webdav lists as the browser does, in its order, and says why it cannot, never
// showing the login.
void WebdavTest::tool()
{
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    QProcess tool;
    // The login goes in through the environment, never in the arguments.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIX_WEBDAV_USER"_s, user);
    env.insert(u"TARVIX_WEBDAV_PASSWORD"_s, password);
    tool.setProcessEnvironment(env);
    // The event loop runs while the tool does: the misbehaving servers live in this process.
    tool.start(QStringLiteral(TARVIX_WEBDAV_BIN), args);
    // QTRY keeps this process's event loop running, which the loopback servers need in order to
    // answer the tool; a blocking waitForFinished would stall them.
    QTRY_COMPARE_WITH_TIMEOUT(tool.state(), QProcess::NotRunning, 30000);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), exitCode);
    QVERIFY2(err.contains(error), qPrintable(err));
    // With a password given, neither stream may carry it, and stdout may not carry the user name
    // either.
    if (!password.isEmpty())
        QVERIFY(!out.contains(password) && !err.contains(password) && !out.contains(user));
    // Each expected line comes in its place, with its date column in between.
    const QStringList got = out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(got.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList want = lines[i].split(u'\t');
        const QStringList cols = got[i].split(u'\t');
        // For an expected line "video, a.mkv, size, address", want[2] is compared with cols[2] and
        // want[3] with cols[4], passing over the date in cols[3], which only has to parse as
        // yyyy-MM-dd.
        const bool same = cols.size() == 5 && cols[0] == want[0] && cols[1] == want[1]
            && (want.size() < 3 || (cols[2] == want[2] && cols[4] == want[3]))
            && QDate::fromString(cols[3], u"yyyy-MM-dd"_s).isValid();
        QVERIFY2(same, qPrintable(lines[i] + u" in\n"_s + out));
    }
}

TARVIX_TEST_GUILESS_MAIN(WebdavTest)
#include "test_webdav.moc"
