/*
 * Tests the daily update check end to end: the due rule and reply reading as plain functions, the
 * backend's answer logic run in process, the real backend program started as a child process over
 * a releases file, and the home screen's dialog, toast and browser hand-off against a
 * LoopbackHttpServer. The rest drives InstallDialog through its stages (intro, downloading,
 * failed, waiting for install, refused) against a loopback server or a WebDAV server. init clears
 * the store and the backend address before each test and cleanup drops the root window, so each
 * test builds its own MyApp through TestSupport.
 */
#include "app/MyApp.h"
#include "controls/DialogBox.h"
#include "controls/InstallDialog.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/Toast.h"
#include "core/FormFields.h"
#include "core/UpdateAnswer.h"
#include "core/UpdateCheck.h"
#include "files/NetworkFilesPage.h"
#include "files/Screens.h"
#include "player/MprisService.h"
#include "controls/FocusList.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "support/WebdavServer.h"
#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "tool/HttpClient.h"
#include "tool/Language.h"
#include "tool/Request.h"
#include "tool/Sealing.h"
#include "tool/StoreKeys.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

namespace {

// The real backend program on 127.0.0.1 at a free port, over a releases file of the test's.
class Backend final {
public:
    // Kills the child and waits up to 3 s for it, so no backend outlives its test.
    ~Backend()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // Port 0 lets the backend take any free port; start waits up to 10 s for its "listening on ...
    // port N" line on stdout and reads N from it, returning false if the program stops first or
    // never prints the line.
    bool start(const QByteArray &releases, const QStringList &options = {})
    {
        setReleases(releases);
        m_process.start(QStringLiteral(TARVIX_BACKEND_BIN),
                        QStringList{u"--port"_s, u"0"_s, u"--releases"_s, m_dir.filePath(u"releases.json"_s)} + options);
        static const QRegularExpression listening(u"listening on \\S+ port (\\d+)"_s);
        return QTest::qWaitFor([&] {
            // Output is appended to m_log, so a line split across two reads still matches later.
            m_log += QString::fromUtf8(m_process.readAllStandardOutput());
            const auto match = listening.match(m_log);
            m_port = match.hasMatch() ? match.captured(1).toUShort() : 0;
            return m_port != 0 || m_process.state() == QProcess::NotRunning;
        }, 10000) && m_port != 0;
    }
    // A later time stamp, so that the backend sees the change even within one second.
    void setReleases(const QByteArray &releases)
    {
        QFile file(m_dir.filePath(u"releases.json"_s));
        file.open(QIODevice::WriteOnly);
        file.write(releases);
        file.close();
        // Each write moves the modification time one more second ahead of now (1 s, then 2 s,
        // ...), so two writes within the same second still carry different times.
        file.setFileTime(QDateTime::currentDateTime().addSecs(++m_writes), QFileDevice::FileModificationTime);
    }
    // The API base that Request joins with its paths.
    QString base() const { return u"http://127.0.0.1:%1/api/v1/"_s.arg(m_port); }
    // Reads any new output first, so a search of the log sees the latest lines.
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_log;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_log;
    quint16 m_port = 0;
    int m_writes = 0;
};

// Sends one request and spins the event loop up to 20 s for its answer; with no answer by then it
// returns a default HttpResult. context ties the callback to this call's lifetime.
HttpResult sendAndWait(const HttpRequest &request)
{
    QObject context;
    std::optional<HttpResult> result;
    HttpClient::send(request, &context, [&](const HttpResult &r) { result = r; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 20000);
    return result.value_or(HttpResult{});
}

// The program's own signed call written by hand on a socket, with the extra head lines given.
QByteArray rawCall(const QString &base, const QByteArray &extraHead)
{
    // A signed update-check call built the program's way for build "7", stamped with the current
    // time.
    const HttpRequest call = Request::build(UpdateCheck::path, UpdateCheck::params(u"7"_s),
                                            QDateTime::currentMSecsSinceEpoch());
    const HttpRequest::Encoded body = call.encodedBody();
    // The head goes out in order: request line with only the path part of base joined with the
    // check path, Host, the extra lines, the body's content type, its exact length, a blank line,
    // then the body.
    return "POST " + QUrl(base + UpdateCheck::path).path().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        + extraHead + "Content-Type: " + body.contentType + "\r\nContent-Length: "
        + QByteArray::number(body.data.size()) + "\r\n\r\n" + body.data;
}

// A connection to the backend from a loopback address of its own (127.0.0.x), so that the
// backend sees another peer than the program's calls from 127.0.0.1.
std::unique_ptr<QTcpSocket> connectFrom(const QString &from, quint16 port)
{
    // Binding to the given 127.0.0.x address before connecting makes the backend see that address
    // as the peer; a failed bind or a connection not made within 5 s gives null.
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(QHostAddress(from)))
        return nullptr;
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

// A body that is not a JSON object gives an empty object.
QJsonObject jsonOf(const HttpResult &result)
{
    return QJsonDocument::fromJson(result.body).object();
}

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The names of the parts of a multipart body, in sequence, with their values.
QList<std::pair<QString, QString>> partsOf(const LoopbackHttpServer::Request &request)
{
    // "boundary=" is 9 characters; the value after it with "--" in front is the delimiter, e.g.
    // "--zz" for "boundary=zz".
    const QByteArray type = request.header("content-type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    QList<std::pair<QString, QString>> parts;
    // at stays on the start of a delimiter; each pass takes the name from the next name="..." and
    // the value from after the first blank line up to the CRLF before the next delimiter.
    qsizetype at = request.body.indexOf(boundary);
    while (at >= 0) {
        const qsizetype nameAt = request.body.indexOf("name=\"", at);
        const qsizetype valueAt = request.body.indexOf("\r\n\r\n", at);
        const qsizetype next = request.body.indexOf("\r\n" + boundary, at + boundary.size());
        // The closing delimiter has no delimiter after it, so the loop ends there; a part without
        // a name or a blank line also ends it.
        if (nameAt < 0 || valueAt < 0 || next < 0)
            break;
        const qsizetype nameEnd = request.body.indexOf('"', nameAt + 6);
        // 6 is the length of name=", so the name runs from there to the next quote; 4 skips the
        // CRLFCRLF that ends the part's head lines.
        parts.append({QString::fromUtf8(request.body.mid(nameAt + 6, nameEnd - nameAt - 6)),
                      QString::fromUtf8(request.body.mid(valueAt + 4, next - valueAt - 4))});
        // Skips the CRLF so at lands on the next delimiter.
        at = next + 2;
    }
    return parts;
}

// The dialog on the top overlay, or null when there is no overlay or it holds something else.
DialogBox *updateDialog()
{
    auto *overlay = Navigator::instance().topOverlay();
    return overlay ? qobject_cast<DialogBox *>(overlay->content()) : nullptr;
}

// With TARVIX_TEST_SHOTS set to a folder, saves what the window shows there as name.png, to
// look at the dialogs by eye.
void shot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TARVIX_TEST_SHOTS");
    if (folder.isEmpty() || !MyApp::instance())
        return;
    // Gives the window time to paint before it is grabbed.
    QTest::qWait(300);
    MyApp::instance()->grab().save(folder + u'/' + name + (Language::isChinese() ? u"-zh"_s : u""_s) + u".png"_s);
}

// A web browser for xdg-open, through $BROWSER: one that records the addresses it is given, or
// one that cannot start. The desktop's own handlers are kept out of the way.
class Browser {
public:
    enum Kind { Opens, Fails };
    explicit Browser(Kind kind)
    {
        const QString program = m_dir.filePath(u"browser"_s);
        QFile script(program);
        script.open(QIODevice::WriteOnly);
        // The Opens script appends its first argument to "$0.log", that is browser.log beside the
        // script, which opened() reads; the Fails script exits with status 1.
        script.write(kind == Opens ? "#!/bin/sh\necho \"$1\" >> \"$0.log\"\n" : "#!/bin/sh\nexit 1\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Each variable is saved if set and then unset, so the fake browser is the one picked for
        // an address; the XDG data folders are then pointed at a path that does not exist.
        for (const char *name : {"BROWSER", "XDG_DATA_DIRS", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.append({name, qgetenv(name)});
            qunsetenv(name);
        }
        qputenv("BROWSER", program.toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_dir.filePath(u"none"_s).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dir.filePath(u"none"_s).toLocal8Bit());
    }
    ~Browser()
    {
        // Removes the three variables set here, then puts back each saved one; variables that were
        // unset and had no saved value stay unset.
        for (const char *name : {"BROWSER", "XDG_DATA_DIRS", "XDG_DATA_HOME"})
            qunsetenv(name);
        for (const auto &[name, value] : m_saved)
            qputenv(name, value);
    }
    QStringList opened() const
    {
        QFile log(m_dir.filePath(u"browser.log"_s));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // One entry per address given, in order; before any address is opened there is no log and
        // the list is empty.
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QList<std::pair<const char *, QByteArray>> m_saved;
};

// The button labels of a dialog in order, to compare with an expected list.
QStringList buttonTexts(const DialogBox *box)
{
    QStringList texts;
    for (const auto *b : box->buttons())
        texts << b->text();
    return texts;
}

} // namespace

// The daily update check against the real backend and recorded replies, the backend's
// refusals, and the download-and-install dialog against a real WebDAV server.
class UpdateTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dueOnceADay_data();
    void dueOnceADay();
    void replyTable_data();
    void replyTable();
    void backendAnswerTable_data();
    void backendAnswerTable();
    void fieldsInOrderWithLanguageByRegion_data();
    void fieldsInOrderWithLanguageByRegion();
    void backendAnswersFromItsReleases_data();
    void backendAnswersFromItsReleases();
    void backendRefusesAndKeepsAnswering_data();
    void backendRefusesAndKeepsAnswering();
    void backendServesOthersWhileHeld();
    void homeStoresTheTimeBeforeTheReply();
    void waitingWorkFollowsTheFirstFrame();
    void homeChecksOnlyWhenDue_data();
    void homeChecksOnlyWhenDue();
    void homeShowsTheReply_data();
    void homeShowsTheReply();
    void forcedUpdateFromTheBackend();
    void installFileName_data();
    void installFileName();
    void installFromAWebdavFolder();
    void installProgress_data();
    void installProgress();
    void installFailureAndRetry();
    void installStagesInChinese();

private:
    std::unique_ptr<MyApp> m_root;
    QTemporaryDir m_temp;
};

void UpdateTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    // Downloaded packages land in the temporary folder: one of this test's.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
}

void UpdateTest::init()
{
    // Each test starts in English with no store and no backend address; tests that need a backend
    // set it themselves.
    Language::setChinese(false);
    TestSupport::removeStore();
    BuildSettings::instance().backendUrl.clear();
}

void UpdateTest::cleanup()
{
    // Dropping the root window closes any dialogs it held before the next test.
    m_root.reset();
    Language::setChinese(false);
    BuildSettings::instance().backendUrl.clear();
}

void UpdateTest::dueOnceADay_data()
{
    QTest::addColumn<std::optional<qint64>>("last");
    QTest::addColumn<bool>("due");
    // A fixed "now" so each row is exact to the second.
    const qint64 now = 1'800'000'000;
    QTest::addRow("never checked") << std::optional<qint64>() << true;
    QTest::addRow("an hour ago") << std::optional<qint64>(now - 3600) << false;
    // Exactly 86,400 s is not yet due; the next row, 86,401 s, is.
    QTest::addRow("exactly a day ago") << std::optional<qint64>(now - 86400) << false;
    QTest::addRow("a day and a second ago") << std::optional<qint64>(now - 86401) << true;
    QTest::addRow("this very second") << std::optional<qint64>(now) << false;
    // A last check an hour ahead of now counts as due at once.
    QTest::addRow("ahead of the clock") << std::optional<qint64>(now + 3600) << true;
}

// More than 86,400 s since the last check, exactly; a stored time ahead of the clock (a clock
// set wrong once) does not stop the checks until that time.
void UpdateTest::dueOnceADay()
{
    QFETCH(std::optional<qint64>, last);
    QFETCH(bool, due);
    QCOMPARE(UpdateCheck::isDue(last, 1'800'000'000), due);
}

void UpdateTest::replyTable_data()
{
    using Kind = UpdateCheck::Verdict::Kind;
    QTest::addColumn<std::optional<QJsonObject>>("reply");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("forced");
    auto row = [](const char *name, std::optional<QJsonObject> reply, Kind kind, const QString &message = {},
                  bool forced = false) { QTest::addRow("%s", name) << reply << kind << message << forced; };
    // From the rows: no reply, Nosession and a refusal without error_desc stay silent; a refusal
    // with error_desc shows that text as a message.
    row("no reply", std::nullopt, Kind::Silent);
    row("Nosession", object(R"({"succeed":0,"error_desc":"Nosession"})"), Kind::Silent);
    row("refusal with a reason", object(R"({"succeed":0,"error_desc":"Invalid signature"})"), Kind::Message,
        u"Invalid signature"_s);
    row("refusal without a reason", object(R"({"succeed":0})"), Kind::Silent);
    // update must be the number 1, as text it is silent; update_url may be absent but not a
    // non-text value; forced_update may be absent or a number, any nonzero number forcing, while a
    // text forced_update makes the reply silent.
    row("update without forced_update", object(R"({"succeed":1,"update":1,"update_url":"https://x/"})"), Kind::Offer);
    row("forced update", object(R"({"succeed":1,"update":1,"update_url":"https://x/","forced_update":1})"),
        Kind::Offer, {}, true);
    row("forced_update 0", object(R"({"succeed":1,"update":1,"forced_update":0})"), Kind::Offer);
    // This row has no succeed member and still gives a forced offer.
    row("forced_update 2 is forced", object(R"({"update":1,"forced_update":2})"), Kind::Offer, {}, true);
    row("no update", object(R"({"succeed":1,"update":0})"), Kind::Silent);
    row("update absent", object(R"({"succeed":1})"), Kind::Silent);
    row("update as text", object(R"({"succeed":1,"update":"1"})"), Kind::Silent);
    row("update_url not text", object(R"({"succeed":1,"update":1,"update_url":5})"), Kind::Silent);
    row("forced_update as text", object(R"({"succeed":1,"update":1,"forced_update":"1"})"), Kind::Silent);
}

void UpdateTest::replyTable()
{
    QFETCH(std::optional<QJsonObject>, reply);
    QFETCH(UpdateCheck::Verdict::Kind, kind);
    QFETCH(QString, message);
    QFETCH(bool, forced);
    const UpdateCheck::Verdict verdict = UpdateCheck::readReply(reply);
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.message, message);
    QCOMPARE(verdict.forced, forced);
}

void UpdateTest::backendAnswerTable_data()
{
    using Kind = UpdateCheck::Verdict::Kind;
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("version");
    // A field of the program's form replaced ("name=value") or dropped ("name"); "" for none.
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("skew");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("forced");
    const QString malformed = u"Malformed request"_s;
    const QString clock = u"The system clock is more than 5 minutes off; please set the time."_s;
    auto row = [](const char *name, const QString &platform, const QString &version, const QString &change,
                  qint64 skew, bool chinese, Kind kind, const QString &message = {}, bool forced = false) {
        QTest::addRow("%s", name) << platform << version << change << skew << chinese << kind << message << forced;
    };
    row("older build gets the release", u"Linux"_s, u"100"_s, {}, 0, false, Kind::Offer);
    row("forced release", u"Windows"_s, u"150"_s, {}, 0, false, Kind::Offer, {}, true);
    row("same build is up to date", u"Linux"_s, u"120"_s, {}, 0, false, Kind::Silent);
    row("newer build is up to date", u"Linux"_s, u"130"_s, {}, 0, false, Kind::Silent);
    row("platform without releases", u"Amiga"_s, u"1"_s, {}, 0, false, Kind::Silent);
    row("clock 5 minutes ahead", u"Linux"_s, u"100"_s, {}, 300, false, Kind::Offer);
    row("clock over 5 minutes ahead", u"Linux"_s, u"100"_s, {}, 301, false, Kind::Message, clock);
    row("clock over 5 minutes behind", u"Linux"_s, u"100"_s, {}, -301, false, Kind::Message, clock);
    row("sign of another stamp", u"Linux"_s, u"100"_s, u"timestamp=1800000001"_s, 0, false, Kind::Message,
        u"Invalid signature"_s);
    row("bad sign in Chinese", u"Linux"_s, u"100"_s, u"sign=AAAA"_s, 0, true, Kind::Message, u"签名无效"_s);
    row("sign missing", u"Linux"_s, u"100"_s, u"sign"_s, 0, false, Kind::Message, malformed);
    row("platform missing", u"Linux"_s, u"100"_s, u"platform"_s, 0, false, Kind::Message, malformed);
    row("version not a number", u"Linux"_s, u"1.2"_s, {}, 0, false, Kind::Message, malformed);
    row("negative version", u"Linux"_s, u"-1"_s, {}, 0, false, Kind::Message, malformed);
    row("timestamp not digits", u"Linux"_s, u"100"_s, u"timestamp=18e8"_s, 0, false, Kind::Message, malformed);
    row("not a form", u"Linux"_s, u"100"_s, u"*"_s, 0, false, Kind::Message, malformed);
}

// The form the program sends, as the backend reads it and answers, as the program reads the
// answer: an offer of a newer release of the caller's platform, or a refusal with its reason.
void UpdateTest::backendAnswerTable()
{
    QFETCH(QString, platform);
    QFETCH(QString, version);
    QFETCH(QString, change);
    QFETCH(qint64, skew);
    QFETCH(bool, chinese);
    QFETCH(UpdateCheck::Verdict::Kind, kind);
    QFETCH(QString, message);
    QFETCH(bool, forced);
    // 1'800'000'000'123 ms is 1,800,000,000 s after integer division by 1000; the backend's clock
    // is that plus skew, so a skew of 300 passes while 301 or -301 is refused.
    const qint64 nowMs = 1'800'000'000'123;
    const HttpRequest::Encoded body =
        Request::build(UpdateCheck::path, {{u"platform"_s, platform}, {u"version"_s, version}}, nowMs).encodedBody();
    // The form parsed back from its encoded bytes, as the backend reads it off the wire.
    auto fields = FormFields::read(body.contentType, body.data);
    QVERIFY(fields);
    if (change == u"*"_s) {
        // "*" drops the whole form, so the backend gets no readable fields.
        fields.reset();
    } else if (!change.isEmpty()) {
        // "timestamp=1800000001" replaces the stamp but keeps the sign made for the old one; a
        // bare name such as "sign" erases that field.
        const QString name = change.section(u'=', 0, 0);
        const auto at = std::find_if(fields->begin(), fields->end(), [&](const auto &f) { return f.first == name; });
        QVERIFY(at != fields->end());
        if (change.contains(u'='))
            at->second = change.section(u'=', 1);
        else
            fields->erase(at);
    }
    // Releases as the backend would find them: Linux build 120, not forced; Windows build 200,
    // forced; none for other platforms. So Linux 100 is offered, 120 and 130 are not, and Windows
    // 150 gets a forced offer.
    const auto releaseOf = [](const QString &name) -> std::optional<UpdateAnswer::Release> {
        if (name == u"Linux"_s)
            return UpdateAnswer::Release{120, u"https://example.invalid/linux"_s, false};
        if (name == u"Windows"_s)
            return UpdateAnswer::Release{200, u"https://example.invalid/windows"_s, true};
        return std::nullopt;
    };
    // The chinese flag picks the language of the reason, as the "bad sign in Chinese" row shows.
    const UpdateAnswer::Answer answer = UpdateAnswer::answer(fields, nowMs / 1000 + skew, chinese, releaseOf);
    // outcome is the text the backend logs for the call; it must never hold the call's sign, here
    // the sign for an empty uid and this stamp.
    QVERIFY(!answer.outcome.isEmpty());
    QVERIFY(!answer.outcome.contains(Request::signOf(QString(), Request::timestampOf(nowMs))));
    const UpdateCheck::Verdict verdict = UpdateCheck::readReply(answer.reply);
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.message, message);
    QCOMPARE(verdict.forced, forced);
    // An offer carries the address of the caller's own platform.
    if (kind == UpdateCheck::Verdict::Kind::Offer)
        QCOMPARE(answer.reply.value(u"update_url"_s).toString(), releaseOf(platform)->url);
}

void UpdateTest::fieldsInOrderWithLanguageByRegion_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QByteArray>("language");
    QTest::addRow("region CN") << true << QByteArray("zh-CN");
    QTest::addRow("other region") << false << QByteArray("en-US");
}

// The call's own fields, then uid, timestamp and sign, as one multipart POST to the base
// address joined with the path, with accept-language by region.
void UpdateTest::fieldsInOrderWithLanguageByRegion()
{
    QFETCH(bool, chinese);
    QFETCH(QByteArray, language);
    Language::setChinese(chinese);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // A fixed reply, so the test looks only at the request.
    server.setBody(u"/api/v1/tarvix/check_update"_s, R"({"succeed":1,"update":0})", "application/json");
    BuildSettings::instance().backendUrl = server.url(u"/api/v1/"_s).toString();
    QObject context;
    std::optional<std::optional<QJsonObject>> reply;
    // Seconds before the call: the lower bound for the stamp it sends.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    Request::postWithSession(UpdateCheck::path, UpdateCheck::params(u"7"_s), &context,
                             [&](const std::optional<QJsonObject> &r) { reply = r; });
    QTRY_VERIFY(reply.has_value());
    QCOMPARE(reply->value_or(QJsonObject()).value(u"succeed"_s).toInt(), 1);

    const auto requests = server.requests(u"/api/v1/tarvix/check_update"_s);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].header("accept-language"), language);
    QVERIFY(requests[0].header("content-type").startsWith("multipart/form-data; boundary="));
    const auto parts = partsOf(requests[0]);
    QStringList names;
    for (const auto &[name, value] : parts)
        names << name;
    QCOMPARE(names, (QStringList{u"platform"_s, u"version"_s, u"uid"_s, u"timestamp"_s, u"sign"_s}));
    QCOMPARE(parts[0].second, u"Linux"_s);
    QCOMPARE(parts[1].second, u"7"_s);
    // uid goes out empty in this run.
    QCOMPARE(parts[2].second, QString());
    const qint64 stamp = parts[3].second.toLongLong();
    // Ten digits: seconds since the epoch, not milliseconds.
    QCOMPARE(parts[3].second.size(), 10);
    QVERIFY(stamp >= before && stamp <= QDateTime::currentSecsSinceEpoch());
    // The sign unseals to the build's signPrefix followed by the same timestamp text.
    QCOMPARE(aesDecode(parts[4].second), BuildSettings::instance().signPrefix + parts[3].second);
}

void UpdateTest::backendAnswersFromItsReleases_data()
{
    QTest::addColumn<QByteArray>("releases");
    QTest::addColumn<QString>("reply");
    QTest::addRow("newer build") << QByteArray(R"({"Linux":{"version":9,"url":"https://dl/9"}})")
                                 << uR"({"forced_update":0,"succeed":1,"update":1,"update_url":"https://dl/9"})"_s;
    QTest::addRow("newer forced build") << QByteArray(R"({"Linux":{"version":9,"url":"https://dl/9","forced":true}})")
                                        << uR"({"forced_update":1,"succeed":1,"update":1,"update_url":"https://dl/9"})"_s;
    QTest::addRow("same build") << QByteArray(R"({"Linux":{"version":7,"url":"https://dl/7"}})")
                                << uR"({"succeed":1,"update":0})"_s;
    QTest::addRow("only another platform's") << QByteArray(R"({"Windows":{"version":90,"url":"https://dl/w"}})")
                                             << uR"({"succeed":1,"update":0})"_s;
}

// The program's own call, sign included, verifies on the real backend, which answers from
// its releases file by the caller's platform and build, and reads the file again when it
// changes.
void UpdateTest::backendAnswersFromItsReleases()
{
    QFETCH(QByteArray, releases);
    QFETCH(QString, reply);
    Backend backend;
    // Starts over an empty release set and then writes the row's file, so the answer shows the
    // backend read the changed file.
    QVERIFY(backend.start("{}"));
    backend.setReleases(releases);
    BuildSettings::instance().backendUrl = backend.base();
    const HttpResult result = sendAndWait(Request::build(UpdateCheck::path, UpdateCheck::params(u"7"_s),
                                                         QDateTime::currentMSecsSinceEpoch()));
    QCOMPARE(result.status, 200);
    // QJsonObject keeps its keys sorted, so the compact text of the whole reply compares as one
    // string.
    QCOMPARE(QString::fromUtf8(QJsonDocument(jsonOf(result)).toJson(QJsonDocument::Compact)), reply);
    // The backend logs the caller's platform and build for each call.
    QTRY_VERIFY(backend.log().contains(u"platform=Linux version=7"_s));
}

void UpdateTest::backendRefusesAndKeepsAnswering_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addRow("bad sign") << u"sign"_s << 200 << u"Invalid signature"_s;
    QTest::addRow("stamp 301 s old") << u"old"_s << 200 << u"The system clock is more than 5 minutes off; please set the time."_s;
    QTest::addRow("stamp 301 s ahead") << u"ahead"_s << 200 << u"The system clock is more than 5 minutes off; please set the time."_s;
    QTest::addRow("garbage body") << u"garbage"_s << 200 << u"Malformed request"_s;
    QTest::addRow("fields missing") << u"missing"_s << 200 << u"Malformed request"_s;
    QTest::addRow("body over 1 MiB") << u"large"_s << 413 << u"body over 1 MiB"_s;
    QTest::addRow("not HTTP") << u"raw"_s << 400 << u"not an HTTP request"_s;
    QTest::addRow("two different lengths") << u"lengths"_s << 400 << u"conflicting Content-Length headers"_s;
    QTest::addRow("head trickling in") << u"slow"_s << 408 << u"request head not complete in time"_s;
    QTest::addRow("wrong path") << u"path"_s << 404 << u"Not found"_s;
}

// Each refusal is a JSON reply with "succeed" 0 and the reason (never a 500 or a dropped
// connection), logged in one line without the sign; a good call right after is answered.
void UpdateTest::backendRefusesAndKeepsAnswering()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, reason);
    Backend backend;
    const QByteArray releases = R"({"Linux":{"version":9,"url":"https://dl/9"}})";
    // A head deadline of 1 s, so the trickling head is cut off well inside the 5 s wait below,
    // with 408.
    QVERIFY(backend.start(releases, {u"--head-timeout"_s, u"1"_s}));
    BuildSettings::instance().backendUrl = backend.base();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The check address: its port is used by the raw socket, and the hand-built garbage and large
    // requests are sent to it.
    const QUrl address(backend.base() + UpdateCheck::path);
    HttpRequest request = Request::build(UpdateCheck::path, UpdateCheck::params(u"7"_s), now);
    // The sign is the last multipart part; kept to check that the log never holds it.
    const QString goodSign = QString::fromUtf8(std::get<QList<HttpRequest::Part>>(request.body).last().data);
    QJsonObject answer;
    int answered = 0;
    // These three faults cannot be sent through HttpClient, so they are written by hand on a raw
    // socket.
    if (fault == u"raw"_s || fault == u"lengths"_s || fault == u"slow"_s) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, address.port());
        QVERIFY(socket.waitForConnected(5000));
        if (fault == u"raw"_s)
            socket.write("\x16\x03\x01 hello there\r\n\r\n");
        else if (fault == u"lengths"_s)   // the rest would be read as a request of its own
            socket.write("POST /api/v1/tarvix/check_update HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                         "Content-Length: 41\r\n\r\nGET /api/v1/tarvix/other HTTP/1.1\r\n\r\n");
        else
            socket.write("POST /api/v1/tarvix/check_update HTTP/1.1\r\n");
        // A head that goes on arriving a byte at a time, well within the idle limit.
        QTimer trickle;
        // Connected for all three raw faults, but the timer only starts for "slow": one byte every
        // 100 ms.
        connect(&trickle, &QTimer::timeout, &socket, [&socket] { socket.write("x"); });
        if (fault == u"slow"_s)
            trickle.start(100);
        QByteArray reply;
        // Reads until the closing brace of the JSON reply, for 5 s at most.
        QVERIFY(QTest::qWaitFor([&] { reply += socket.readAll(); return reply.contains("}"); }, 5000));
        // Bytes 9 to 11 of "HTTP/1.1 NNN ..." are the status code.
        answered = reply.mid(9, 3).toInt();
        // The body starts after the first blank line.
        answer = QJsonDocument::fromJson(reply.mid(reply.indexOf("\r\n\r\n") + 4)).object();
    } else {
        if (fault == u"sign"_s || fault == u"missing"_s) {
            // parts[3] is the timestamp and the last part the sign, in the order
            // fieldsInOrderWithLanguageByRegion checks; "missing" drops the first part, the
            // platform.
            auto parts = std::get<QList<HttpRequest::Part>>(request.body);
            if (fault == u"sign"_s)
                parts.last().data = aesEncode(u"tvx0000"_s + parts[3].data).toUtf8();
            else
                parts.removeFirst();
            // Puts the changed parts back as the request's multipart body.
            request.withMultipart(parts);
        } else if (fault == u"old"_s || fault == u"ahead"_s) {
            // A stamp 301 s behind or 302 s ahead of now.
            request = Request::build(UpdateCheck::path, UpdateCheck::params(u"7"_s),
                                     now + (fault == u"old"_s ? -301000 : 302000));
        } else if (fault == u"garbage"_s) {
            request = HttpRequest::post(address).withBody("\x01\x02 garbage", "multipart/form-data; boundary=zz");
        } else if (fault == u"large"_s) {
            // 2 MiB of 'a', twice the backend's 1 MiB limit, hence 413.
            request = HttpRequest::post(address).withBody(QByteArray(2 * 1024 * 1024, 'a'),
                                                          "multipart/form-data; boundary=zz");
        } else if (fault == u"path"_s) {
            // The same signed body sent to a path the backend does not serve.
            request.url = QUrl(backend.base() + u"tarvix/other"_s);
        }
        const HttpResult result = sendAndWait(request);
        answered = result.status;
        answer = jsonOf(result);
    }
    QCOMPARE(answered, status);
    // toInt(-1) makes a missing succeed read as -1, so only an explicit 0 passes.
    QCOMPARE(answer.value(u"succeed"_s).toInt(-1), 0);
    QCOMPARE(answer.value(u"error_desc"_s).toString(), reason);

    const HttpResult after = sendAndWait(Request::build(UpdateCheck::path, UpdateCheck::params(u"7"_s),
                                                        QDateTime::currentMSecsSinceEpoch()));
    // A good call right after the refusal still gets the offer of build 9.
    QCOMPARE(jsonOf(after).value(u"update"_s).toInt(), 1);
    // Each handled call adds one log line.
    QTRY_COMPARE(backend.log().count(u'\n'), 3);   // "listening", the refusal, the good call
    QVERIFY(!backend.log().contains(goodSign));
}

// One address holding its 16 connections (or all of them waiting idle) keeps nobody else from
// an answer; held connections end at the head deadline; "Connection: close" is answered, then
// closed at once.
void UpdateTest::backendServesOthersWhileHeld()
{
    Backend backend;
    const QByteArray releases = R"({"Linux":{"version":9,"url":"https://dl/9"}})";
    // A head deadline of 3 s, after which the idle held connections must close.
    QVERIFY(backend.start(releases, {u"--head-timeout"_s, u"3"_s}));
    BuildSettings::instance().backendUrl = backend.base();
    const quint16 port = QUrl(backend.base()).port();
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 16; ++i) {
        held.push_back(connectFrom(u"127.0.0.2"_s, port));
        QVERIFY(held.back());
    }
    auto extra = connectFrom(u"127.0.0.2"_s, port);
    QVERIFY(extra);
    QByteArray turnedAway;
    QVERIFY(QTest::qWaitFor([&] { turnedAway += extra->readAll(); return turnedAway.contains("}"); }, 5000));
    // The 17th connection from that address is turned away with 503 and a JSON body.
    QVERIFY2(turnedAway.startsWith("HTTP/1.1 503"), turnedAway.constData());

    const HttpResult good = sendAndWait(Request::build(UpdateCheck::path, UpdateCheck::params(u"7"_s),
                                                       QDateTime::currentMSecsSinceEpoch()));
    QCOMPARE(good.status, 200);
    QCOMPARE(jsonOf(good).value(u"update"_s).toInt(), 1);

    auto closing = connectFrom(u"127.0.0.3"_s, port);
    QVERIFY(closing);
    closing->write(rawCall(backend.base(), "Connection: close\r\n"));
    QByteArray reply;
    const auto closed = [&] {
        reply += closing->readAll();
        return closing->state() == QAbstractSocket::UnconnectedState;
    };
    // The socket must reach UnconnectedState within 5 s: the backend closes it after answering.
    QTRY_VERIFY_WITH_TIMEOUT(closed(), 5000);
    // Takes anything that arrived just before the close.
    reply += closing->readAll();
    QVERIFY2(reply.startsWith("HTTP/1.1 200") && reply.contains("\"update\":1"), reply.constData());

    // The held connections sent nothing: each is closed at the head deadline, and the address
    // may connect again.
    for (const auto &socket : held)
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 10000);
    // The first held socket got no bytes: it was closed without a reply.
    QVERIFY(held.front()->readAll().isEmpty());
    auto again = connectFrom(u"127.0.0.2"_s, port);
    QVERIFY(again);
    again->write(rawCall(backend.base(), {}));
    QByteArray answer;
    QVERIFY(QTest::qWaitFor([&] { answer += again->readAll(); return answer.contains("}"); }, 5000));
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
}

// The time of the check is stored as the call goes out, before any reply: a backend that
// never answers is not asked again the same day.
void UpdateTest::homeStoresTheTimeBeforeTheReply()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // The server takes the request and never answers it.
    server.setSilent(u"/api/v1/tarvix/check_update"_s);
    BuildSettings::instance().backendUrl = server.url(u"/api/v1/"_s).toString();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    m_root = TestSupport::startRoot();
    QTRY_COMPARE(server.requests(u"/api/v1/tarvix/check_update"_s).size(), 1);
    // The check time is already in the store while the call is still unanswered.
    const std::optional<qint64> stored = Global::instance().pref->integer(StoreKeys::check);
    QVERIFY(stored && *stored >= before && *stored <= QDateTime::currentSecsSinceEpoch());
    // No reply, so no dialog.
    QVERIFY(!updateDialog());
}

// What can wait (the update check, joining the session bus) starts once the first screen is on
// the window, not while the window is being made.
void UpdateTest::waitingWorkFollowsTheFirstFrame()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setBody(u"/api/v1/tarvix/check_update"_s, R"({"succeed":1,"update":0})", "application/json");
    BuildSettings::instance().backendUrl = server.url(u"/api/v1/"_s).toString();
    // buildRoot makes the window without showing it.
    m_root = TestSupport::buildRoot();
    // 300 ms with the window unshown: no call and no MprisService yet.
    QTest::qWait(300);
    QCOMPARE(server.requests().size(), 0);
    QVERIFY(!m_root->findChild<MprisService *>());
    m_root->show();
    QTRY_COMPARE(server.requests().size(), 1);
    QTRY_VERIFY(m_root->findChild<MprisService *>());
}

void UpdateTest::homeChecksOnlyWhenDue_data()
{
    QTest::addColumn<std::optional<qint64>>("lastAgo");
    QTest::addColumn<int>("calls");
    QTest::addRow("first run") << std::optional<qint64>() << 1;
    QTest::addRow("checked an hour ago") << std::optional<qint64>(3600) << 0;
    QTest::addRow("checked two days ago") << std::optional<qint64>(2 * 86400) << 1;
}

void UpdateTest::homeChecksOnlyWhenDue()
{
    QFETCH(std::optional<qint64>, lastAgo);
    QFETCH(int, calls);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setBody(u"/api/v1/tarvix/check_update"_s, R"({"succeed":1,"update":0})", "application/json");
    BuildSettings::instance().backendUrl = server.url(u"/api/v1/"_s).toString();
    // The store is opened before the window so a last-check time can be seeded.
    Global::instance().init();
    if (lastAgo)
        Global::instance().pref->setInteger(StoreKeys::check, QDateTime::currentSecsSinceEpoch() - *lastAgo);
    m_root = TestSupport::startRoot();
    // Waits for the expected call only when one is due; otherwise just the plain wait below runs.
    if (calls)
        QTRY_COMPARE(server.requests().size(), calls);
    // The extra wait shows that no further call follows.
    QTest::qWait(300);
    QCOMPARE(server.requests().size(), calls);
}

void UpdateTest::homeShowsTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("toast");
    QTest::addRow("update") << QByteArray(R"({"succeed":1,"update":1,"update_url":"https://x/"})")
                            << QStringList{u"Download"_s, u"Cancel"_s} << QString();
    QTest::addRow("forced update") << QByteArray(R"({"succeed":1,"update":1,"forced_update":1})")
                                   << QStringList{u"Download"_s} << QString();
    QTest::addRow("refusal") << QByteArray(R"({"succeed":0,"error_desc":"Try later"})") << QStringList() << u"Try later"_s;
    QTest::addRow("Nosession") << QByteArray(R"({"succeed":0,"error_desc":"Nosession"})") << QStringList() << QString();
    QTest::addRow("update as text") << QByteArray(R"({"succeed":1,"update":"1"})") << QStringList() << QString();
    QTest::addRow("not JSON") << QByteArray("<html>") << QStringList() << QString();
}

// The home screen's check shows the dialog (Download first and focused; Cancel unless forced),
// a refusal's reason as a toast, or nothing; Download opens the download page.
void UpdateTest::homeShowsTheReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, buttons);
    QFETCH(QString, toast);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setBody(u"/api/v1/tarvix/check_update"_s, reply, "application/json");
    BuildSettings::instance().backendUrl = server.url(u"/api/v1/"_s).toString();
    // A fake browser that records what it is given, for the Download press.
    const Browser browser(Browser::Opens);
    m_root = TestSupport::startRoot();
    QTRY_COMPARE(server.requests().size(), 1);
    if (!buttons.isEmpty()) {
        QTRY_VERIFY(updateDialog());
        auto *box = updateDialog();
        QCOMPARE(box->objectName(), u"updateDialog"_s);
        QCOMPARE(box->message(), u"Tarvix has released a new version. Download And install now?"_s);
        QCOMPARE(buttonTexts(box), buttons);
        // Download is the first button and holds the focus.
        QCOMPARE(focused(), box->buttons().first());
        shot(u"update-dialog-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        // Key_Select presses the focused Download.
        press(Qt::Key_Select);
        QTRY_VERIFY_WITH_TIMEOUT(!updateDialog(), 10000);
        // Download opens the build's download page, not the reply's update_url.
        QCOMPARE(browser.opened(), QStringList{BuildSettings::instance().downloadPage});
    } else if (!toast.isEmpty()) {
        QTRY_COMPARE(Toast::visibleTexts(), QStringList{toast});
    } else {
        // Time for a dialog or toast to appear if one were coming.
        QTest::qWait(300);
        QVERIFY(!updateDialog());
        QVERIFY(Toast::visibleTexts().isEmpty());
    }
}

// Against the real backend: a forced update shows Download alone, in Chinese under region CN,
// and leaves no way past it but Download: Back and a click beside it do nothing. Without a
// browser, Download says so with the address and a focused Retry (the dialog stays); once a
// browser opens it, the dialog closes. The title bar's close button still ends the program.
void UpdateTest::forcedUpdateFromTheBackend()
{
    Backend backend;
    const QByteArray releases = R"({"Linux":{"version":99,"url":"https://dl/99","forced":true}})";
    QVERIFY(backend.start(releases));
    BuildSettings::instance().backendUrl = backend.base();
    Language::setChinese(true);
    // Held in an optional so the failing browser can be swapped for a working one later: emplace
    // destroys the first, restoring the environment, before making the second.
    std::optional<Browser> browser(Browser::Fails);
    m_root = TestSupport::startRoot();
    QTRY_VERIFY_WITH_TIMEOUT(updateDialog(), 10000);
    auto *box = updateDialog();
    QCOMPARE(box->message(), u"Tarvix检测到新版本，是否下载并安装？"_s);
    QCOMPARE(buttonTexts(box), QStringList{u"下载"_s});
    shot(u"update-dialog-forced"_s);
    // Escape and a click near the bottom-left corner, outside the dialog, must leave it open with
    // Download focused.
    press(Qt::Key_Escape);
    QTest::mouseClick(Navigator::instance().topOverlay(), Qt::LeftButton, {}, QPoint(5, m_root->height() - 5));
    QTest::qWait(100);
    QCOMPARE(updateDialog(), box);
    QCOMPARE(focused(), box->buttons().first());

    press(Qt::Key_Select);
    const QString page = BuildSettings::instance().downloadPage;
    // With no browser, the message gives the download page address and the dialog stays.
    QTRY_COMPARE_WITH_TIMEOUT(box->message(), u"无法打开网页浏览器。请从以下地址下载新版本：\n"_s + page, 10000);
    QCOMPARE(buttonTexts(box), QStringList{u"重试"_s});
    QCOMPARE(focused(), box->buttons().first());
    QCOMPARE(updateDialog(), box);
    shot(u"update-dialog-no-browser"_s);

    browser.emplace(Browser::Opens);
    // The same button, now with a browser that opens, closes the dialog.
    press(Qt::Key_Select);
    QTRY_VERIFY_WITH_TIMEOUT(!updateDialog(), 10000);
    QCOMPARE(browser->opened(), QStringList{page});

    // Forced again: the close button of the title bar, under the dialog, ends the program.
    m_root.reset();
    // A fresh window for the close-button part.
    m_root = TestSupport::startRoot();
    // A dialog shown directly with a Download button alone.
    box = DialogBox::show(150, DialogBox::Look{}, u"Forced"_s, {{u"Download"_s, {}, {}}}, 0, false);
    auto *close = Navigator::instance().top()->findChild<QAbstractButton *>(u"closeButton"_s);
    QVERIFY(close && close->isVisible());
    Overlay *overlay = Navigator::instance().topOverlay();
    // The close button's centre is mapped from its own coordinates to the window and then to the
    // overlay, so the click lands on the overlay right above the button.
    QTest::mouseClick(overlay, Qt::LeftButton, {},
                      overlay->mapFrom(m_root.get(), close->mapTo(m_root.get(), close->rect().center())));
    // The click ends the program: the window is no longer visible.
    QTRY_VERIFY(!m_root->isVisible());
}

void UpdateTest::installFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addRow("nested") << u"http://h/dav/a/b/setup.apk"_s << u"setup.apk"_s;
    QTest::addRow("encoded space") << u"http://h/a/my%20app.apk?x=1#y"_s << u"my app.apk"_s;
    QTest::addRow("encoded slashes") << u"http://h/a/..%2F..%2Fetc%2Fx.apk"_s << u".._.._etc_x.apk"_s;
    QTest::addRow("encoded backslash") << u"http://h/a/..%5C..%5Cx.apk"_s << u".._.._x.apk"_s;
    QTest::addRow("dot dot") << u"http://h/a/%2E%2E"_s << u"package.apk"_s;
    QTest::addRow("folder address") << u"http://h/a/"_s << u"package.apk"_s;
    QTest::addRow("control character") << u"http://h/a/x%0A.apk"_s << u"x_.apk"_s;
}

// The saved name is a plain file name inside the temporary folder, whatever the address holds.
void UpdateTest::installFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(InstallDialog::fileNameFor(url), name);
}

// Choosing setup.apk in a Movies WebDAV folder (where it is listed) opens the dialog; Escape and a click outside leave it
// open; Download saves the file (with the login) to the temporary folder and offers Install,
// which the desktop refuses: the dialog says so and keeps Cancel, which closes it and leaves
// the file.
void UpdateTest::installFromAWebdavFolder()
{
    // Skipped where rclone, which serves the WebDAV folder here, is missing.
    if (!WebdavServer::rcloneAvailable())
        QSKIP("rclone is not installed");
    QString error;
    // The test file tree the server serves; an empty path comes with its reason in error.
    const QString tree = buildFileTree(&error);
    QVERIFY2(!tree.isEmpty(), qPrintable(error));
    WebdavServer dav;
    QVERIFY2(dav.start(tree, u"me"_s, u"secret"_s, u"/dav"_s), qPrintable(dav.lastError()));
    m_root = TestSupport::startRoot();
    const NetworkFolder source{.name = u"Box"_s, .networkAddress = dav.address(), .path = u"/movies"_s,
                               .userName = u"me"_s, .password = u"secret"_s, .protocol = NetworkFolder::webdav};
    Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder{source, u"movies"_s, u"/movies"_s, u"Movie"_s, false});
    auto *page = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 5000);
    // Finds setup.apk in the listing; if it were listed twice the last match would be used.
    int index = -1;
    for (int i = 0; i < page->shown().size(); ++i) {
        if (page->shown().at(i).name == u"setup.apk"_s)
            index = i;
    }
    QVERIFY(index >= 0);
    page->list()->setCurrentIndex(index);
    // Choosing the apk opens the install dialog on the overlay.
    press(Qt::Key_Select);
    auto *dialog = qobject_cast<InstallDialog *>(Navigator::instance().topOverlay()->content());
    QVERIFY(dialog);
    QCOMPARE(dialog->stage(), InstallDialog::Stage::Intro);
    QCOMPARE(dialog->message(), u"Apk detected, Do you want to download And install?"_s);
    QCOMPARE(buttonTexts(dialog), (QStringList{u"Download"_s, u"Cancel"_s}));
    QCOMPARE(focused(), dialog->buttons().first());
    shot(u"install-intro"_s);
    // Escape and a click at the top-left corner, outside the dialog, must not close it.
    press(Qt::Key_Escape);
    QTest::mouseClick(Navigator::instance().topOverlay(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(100);
    QCOMPARE(Navigator::instance().topOverlay()->content(), dialog);
    QCOMPARE(focused(), dialog->buttons().first());

    press(Qt::Key_Select);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->stage(), InstallDialog::Stage::WaitForInstall, 10000);
    // The package lands in the test's temporary folder, set as TMPDIR in initTestCase, under its
    // own name.
    QCOMPARE(dialog->filePath(), m_temp.filePath(u"setup.apk"_s));
    QFile saved(dialog->filePath());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The bytes served for setup.apk, read back unchanged.
    QCOMPARE(saved.readAll(), QByteArray("PK\x03\x04 not really"));
    QCOMPARE(dialog->message(), u"Download Complete, Install Now？"_s);
    QTRY_COMPARE(focused(), dialog->buttons().first());
    QCOMPARE(dialog->buttons().first()->text(), u"Install"_s);
    shot(u"install-ready"_s);
    // Install is refused on this desktop: the dialog stays, in Refused, with only Cancel.
    press(Qt::Key_Select);
    QCOMPARE(Navigator::instance().topOverlay()->content(), dialog);
    QVERIFY(!dialog->installed());
    QCOMPARE(dialog->stage(), InstallDialog::Stage::Refused);
    QCOMPARE(dialog->message(), u"This package cannot be installed on this computer"_s);
    QCOMPARE(buttonTexts(dialog), QStringList{u"Cancel"_s});
    QCOMPARE(focused(), dialog->buttons().first());
    // The refusal is shown in the dialog, not as a toast.
    QVERIFY(Toast::visibleTexts().isEmpty());
    shot(u"install-refused"_s);
    // Escape does not close the refused dialog; Select on Cancel does.
    press(Qt::Key_Escape);
    QVERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    // Cancel leaves the downloaded file in place.
    QVERIFY(QFile::exists(m_temp.filePath(u"setup.apk"_s)));
}

void UpdateTest::installProgress_data()
{
    QTest::addColumn<int>("sent");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("barMaximum");
    QTest::addColumn<int>("barValue");
    // Whole percent, rounded down: 512 of 1024 is 50, and 1023 of 1024 is 99.9, shown as 99.
    QTest::addRow("512 of 1024") << 512 << qint64(1024) << u"50%"_s << 100 << 50;
    QTest::addRow("1023 of 1024") << 1023 << qint64(1024) << u"99%"_s << 100 << 99;
    // A total of -1 means no size is announced: the streaming route is used, and the bar gets
    // maximum 0 and value 0, which QProgressBar shows as busy.
    QTest::addRow("no size") << 3000 << qint64(-1) << u"3KB"_s << 0 << 0;
}

// While the server holds the rest back, the dialog shows the whole percent received (rounded
// down) on its bar; with no size announced, a running bar and the bytes received.
void UpdateTest::installProgress()
{
    QFETCH(int, sent);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QFETCH(int, barMaximum);
    QFETCH(int, barValue);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    if (total > 0)
        server.setStalling(u"/p/slow.apk"_s, QByteArray(sent, 'p'), total);
    else
        server.setStreaming(u"/p/slow.apk"_s, 200, "application/octet-stream", QByteArray(sent, 'p'), "p", 60000, sent + 1);
    m_root = TestSupport::startRoot();
    // The second argument goes out unchanged after "Basic " in the authorization header, as
    // checked below.
    auto *dialog = InstallDialog::open(server.url(u"/p/slow.apk"_s).toString(), u"bWU6c2VjcmV0"_s);
    press(Qt::Key_Select);
    // Select starts the download at once; the dialog has no buttons while downloading.
    QCOMPARE(dialog->stage(), InstallDialog::Stage::Downloading);
    QCOMPARE(dialog->buttons().size(), 0);
    QTRY_COMPARE(dialog->progressText(), text);
    QCOMPARE(dialog->progressBar()->maximum(), barMaximum);
    QCOMPARE(dialog->progressBar()->value(), barValue);
    QCOMPARE(server.requests().first().header("authorization"), QByteArray("Basic bWU6c2VjcmV0"));
    shot(u"install-downloading-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    // Escape during the download leaves the dialog open.
    press(Qt::Key_Escape);
    QCOMPARE(Navigator::instance().topOverlay()->content(), dialog);
}

// A download that fails says so with Retry and Cancel; Retry downloads again.
void UpdateTest::installFailureAndRetry()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    m_root = TestSupport::startRoot();
    // No route is set yet, so the server answers 404.
    auto *dialog = InstallDialog::open(server.url(u"/p/app.apk"_s).toString(), QString());
    press(Qt::Key_Select);
    QTRY_COMPARE(dialog->stage(), InstallDialog::Stage::Failed);
    QCOMPARE(dialog->failure(), u"The server answered with HTTP status 404."_s);
    QCOMPARE(buttonTexts(dialog), (QStringList{u"Retry"_s, u"Cancel"_s}));
    QTRY_COMPARE(focused(), dialog->buttons().first());
    shot(u"install-failed"_s);
    // A failed download leaves no file behind.
    QVERIFY(!QFile::exists(m_temp.filePath(u"app.apk"_s)));
    // The route is added before Retry, which then downloads these bytes.
    server.setBody(u"/p/app.apk"_s, "package bytes", "application/vnd.android.package-archive");
    press(Qt::Key_Select);
    QTRY_COMPARE(dialog->stage(), InstallDialog::Stage::WaitForInstall);
    QFile saved(m_temp.filePath(u"app.apk"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("package bytes"));
}

// Every stage speaks Chinese under region CN, the full-width question mark included.
void UpdateTest::installStagesInChinese()
{
    Language::setChinese(true);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // 700 of 1000 bytes sent, then held, giving 70%.
    server.setStalling(u"/p/zh.apk"_s, QByteArray(700, 'z'), 1000);
    m_root = TestSupport::startRoot();
    auto *dialog = InstallDialog::open(server.url(u"/p/zh.apk"_s).toString(), QString());
    QCOMPARE(dialog->message(), u"检测到安装包，是否下载并安装？"_s);
    QCOMPARE(buttonTexts(dialog), (QStringList{u"下载"_s, u"取消"_s}));
    shot(u"install-intro"_s);
    press(Qt::Key_Select);
    QTRY_COMPARE(dialog->progressText(), u"70%"_s);
    QStringList texts;
    for (const auto *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    // The downloading text is looked for among all of the dialog's labels; on failure the message
    // lists every label text.
    QVERIFY2(texts.contains(u"下载中，请稍后"_s), qPrintable(texts.join(u'|')));
    shot(u"install-downloading"_s);
    // With the route gone the next download gets 404; the held dialog is closed and a new one
    // opened.
    server.removeRoute(u"/p/zh.apk"_s);
    Navigator::instance().closeAllOverlays();
    dialog = InstallDialog::open(server.url(u"/p/zh.apk"_s).toString(), QString());
    press(Qt::Key_Select);
    QTRY_COMPARE(dialog->stage(), InstallDialog::Stage::Failed);
    QCOMPARE(dialog->message(), u"下载失败\n服务器返回了 HTTP 状态 404。"_s);
    QCOMPARE(buttonTexts(dialog), (QStringList{u"重试"_s, u"取消"_s}));
    shot(u"install-failed"_s);
    // The route is back, so Retry downloads and reaches WaitForInstall.
    server.setBody(u"/p/zh.apk"_s, "zh");
    press(Qt::Key_Select);
    QTRY_COMPARE(dialog->stage(), InstallDialog::Stage::WaitForInstall);
    QCOMPARE(dialog->message(), u"下载完成，现在安装？"_s);
    QCOMPARE(buttonTexts(dialog), (QStringList{u"安装"_s, u"取消"_s}));
    shot(u"install-ready"_s);
    QTRY_COMPARE(focused(), dialog->buttons().first());
    // Install is refused on this desktop, leaving only Cancel.
    press(Qt::Key_Select);
    QCOMPARE(dialog->message(), u"此安装包无法在这台电脑上安装"_s);
    QCOMPARE(buttonTexts(dialog), QStringList{u"取消"_s});
}

TARVIX_TEST_MAIN(UpdateTest)
#include "test_update.moc"
