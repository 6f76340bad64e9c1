#include "app/MyApp.h"
#include "controls/DialogBox.h"
#include "controls/FocusList.h"
#include "controls/LoadingTokens.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/RenamePage.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/Toast.h"
#include "files/LibrarySettingPage.h"
#include "files/NetworkFilesPage.h"
#include "files/Screens.h"
#include "files/SelectFolderRow.h"
#include "core/SourceStore.h"
#include "files/WebdavAddPage.h"
#include "files/WebdavListPage.h"
#include "files/WebdavSelectFolderPage.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "support/WebdavServer.h"
#include "tool/Global.h"
#include "tool/Language.h"

#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

// The WebDAV screens against a real server (rclone), driven by keys: adding a server with its
// connection test, picking a folder two levels down, and browsing it as a library source.
class WebdavScreensTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addServerAndPickAFolderTwoLevelsDown();
    void wrongLoginIsRefused();
    void renameAndDeleteServers();
    void browseHidesWhatTheAreaHides();
    void backCancelsAListingThatNeverComes_data();
    void backCancelsAListingThatNeverComes();
    void failedListingShowsWhyAndRetries();

private:
    SourceStore sources() { return SourceStore(*Global::instance().pref); }
    WebdavAddPage *openAddForm();
    NetworkFolder server() const;

    std::unique_ptr<MyApp> m_root;
    WebdavServer m_server;
    QString m_tree;
};

void WebdavScreensTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    if (!WebdavServer::rcloneAvailable())
        QSKIP("rclone is not installed");
    QString error;
    m_tree = buildFileTree(&error);
    QVERIFY2(!m_tree.isEmpty(), qPrintable(error));
    QVERIFY2(m_server.start(m_tree, u"me"_s, u"secret"_s, u"/dav"_s), qPrintable(m_server.lastError()));
}

void WebdavScreensTest::init()
{
    TestSupport::removeStore();
    m_root = TestSupport::startRoot();
}

void WebdavScreensTest::cleanup()
{
    m_root.reset();
}

NetworkFolder WebdavScreensTest::server() const
{
    return {.name = u"Box"_s, .networkAddress = m_server.address(), .path = QString(), .userName = u"me"_s,
            .password = u"secret"_s, .protocol = NetworkFolder::webdav};
}

WebdavAddPage *WebdavScreensTest::openAddForm()
{
    Navigator::instance().open<Screen::MoviesSources>();
    auto *movies = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
    [&] { QTRY_COMPARE(focused(), movies->addButton()); }();
    press(Qt::Key_Select);
    press(Qt::Key_Select);   // "Webdav", focused first
    // An empty server list goes on to the form by itself.
    WebdavAddPage *add = nullptr;
    [&] { QTRY_VERIFY(add = qobject_cast<WebdavAddPage *>(Navigator::instance().top())); }();
    return add;
}

// The server form (address typed without scheme, with "/dav/") tests the connection and saves
// the server; its root select page offers "Select Root"; Select opens "movies", and Back from
// there returns to the root page with nothing chosen; the button of "Season 1" closes every
// select page and the server list at once, and the Movies list gains the folder with its path
// on the server.
void WebdavScreensTest::addServerAndPickAFolderTwoLevelsDown()
{
    auto *add = openAddForm();
    QVERIFY(add);
    QCOMPARE(add->nameRow()->text(), u"MyWebDav"_s);
    QTRY_COMPARE(focused(), add->urlRow()->field());
    QTest::keyClicks(focused(), m_server.address().mid(u"http://"_s.size()) + u"/"_s);
    press(Qt::Key_Down);
    QTest::keyClicks(focused(), u"me"_s);
    press(Qt::Key_Down);
    QCOMPARE(focused(), add->passwordRow()->field());
    QCOMPARE(add->passwordRow()->field()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(focused(), u"secret"_s);
    press(Qt::Key_Down);
    QCOMPARE(focused(), add->saveButton());
    QCOMPARE(TestSupport::unnamedFocusables(add), QStringList());
    press(Qt::Key_Select);

    WebdavSelectFolderPage *root = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(root = qobject_cast<WebdavSelectFolderPage *>(Navigator::instance().top()), 5000);
    const auto servers = sources().servers();
    QCOMPARE(servers.size(), 1);
    QCOMPARE(servers.first().networkAddress, m_server.address());
    QCOMPARE(servers.first().path, QString());
    QTRY_VERIFY(root->loaded());
    QStringList names;
    for (const auto &f : root->folders())
        names << f.name;
    QVERIFY2(names.contains(u"movies"_s), qPrintable(names.join(u',')));
    QCOMPARE(root->list()->count(), names.size() + 1);   // "Select Root" first
    QTRY_COMPARE(focused(), root->list()->cellAt(0));
    root->list()->setCurrentIndex(int(names.indexOf(u"movies"_s)) + 1);
    press(Qt::Key_Select);
    WebdavSelectFolderPage *movies = nullptr;
    QTRY_VERIFY((movies = qobject_cast<WebdavSelectFolderPage *>(Navigator::instance().top())) && movies != root);
    QTRY_VERIFY(movies->loaded());
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), root);
    QCOMPARE(Navigator::instance().depth(), 4);
    QVERIFY(sources().sources(SourceStore::Area::Movie).isEmpty());
    QTRY_COMPARE(focused(), root->list()->cellAt(int(names.indexOf(u"movies"_s)) + 1));
    press(Qt::Key_Select);
    QTRY_VERIFY((movies = qobject_cast<WebdavSelectFolderPage *>(Navigator::instance().top())) && movies != root);
    QTRY_VERIFY(movies->loaded());
    QStringList folders;
    for (const auto &f : movies->folders())
        folders << f.name;
    QCOMPARE(folders, (QStringList{u"empty"_s, u"folder.mp4"_s, u"Season 1"_s, u"合集 #1%+?"_s}));
    int season = -1;
    for (int i = 0; i < movies->folders().size(); ++i)
        season = movies->folders().at(i).name == u"Season 1"_s ? i : season;
    QVERIFY(season >= 0);
    QCOMPARE(movies->list()->count(), movies->folders().size());   // no "Select Root" below the root
    movies->list()->setCurrentIndex(season);
    press(Qt::Key_Right);
    auto *row = qobject_cast<SelectFolderRow *>(focused());
    QVERIFY(row && row->buttonFocused());
    QCOMPARE(row->accessibleName(), u"Select Folder, Season 1"_s);
    press(Qt::Key_Select);

    // The choice reaches the Movies list before the key press returns.
    auto *library = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
    QVERIFY(library);
    QCOMPARE(Navigator::instance().depth(), 2);
    QCOMPARE(library->sources().size(), 1);
    const NetworkFolder picked = library->sources().first();
    QCOMPARE(picked.name, u"Season 1"_s);
    QCOMPARE(picked.path, u"/movies/Season 1/"_s);
    QCOMPARE(picked.type, NetworkFolder::movie);
    QCOMPARE(picked.protocol, NetworkFolder::webdav);
    QCOMPARE(sources().sources(SourceStore::Area::Movie), library->sources());
    // The saved server keeps its own name and path.
    QCOMPARE(sources().servers().first().name, u"MyWebDav"_s);
}

// Rename and Delete by long Select on the server list: Back from the form changes nothing; a
// new name reaches the row and the store, while a Movies source picked from the server keeps
// its own; deleting the last server leaves the focus on the add control.
void WebdavScreensTest::renameAndDeleteServers()
{
    NetworkFolder picked = server();
    picked.name = u"Films"_s;
    picked.path = u"/movies/"_s;
    picked.type = NetworkFolder::movie;
    sources().saveServers({server()});
    sources().saveSources(SourceStore::Area::Movie, {picked});
    Navigator::instance().open<Screen::WebdavList>();
    auto *list = qobject_cast<WebdavListPage *>(Navigator::instance().top());
    QVERIFY(list);
    QTRY_COMPARE(focused(), list->addButton());
    press(Qt::Key_Down);
    QCOMPARE(focused(), list->list()->cellAt(0));
    const auto openRename = [&] {
        TestSupport::hold(Qt::Key_Select, 800);
        QVERIFY(Navigator::instance().topOverlay());
        press(Qt::Key_Select);   // Rename, focused first
    };
    openRename();
    RenamePage *edit = nullptr;
    QTRY_VERIFY(edit = qobject_cast<RenamePage *>(Navigator::instance().top()));
    QCOMPARE(edit->nameRow()->text(), u"Box"_s);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), list);
    QCOMPARE(sources().servers(), QList<NetworkFolder>{server()});
    QTRY_COMPARE(focused(), list->list()->cellAt(0));

    openRename();
    QTRY_VERIFY(edit = qobject_cast<RenamePage *>(Navigator::instance().top()));
    edit->nameRow()->setText(u" NAS "_s);
    edit->saveButton()->click();
    QTRY_COMPARE(Navigator::instance().top(), list);
    QCOMPARE(static_cast<QAbstractButton *>(list->list()->cellAt(0))->text(), u"NAS"_s);
    NetworkFolder renamed = server();
    renamed.name = u"NAS"_s;
    QCOMPARE(sources().servers(), QList<NetworkFolder>{renamed});
    QCOMPARE(sources().sources(SourceStore::Area::Movie), QList<NetworkFolder>{picked});

    QTRY_COMPARE(focused(), list->list()->cellAt(0));
    TestSupport::hold(Qt::Key_Select, 800);
    auto *box = Navigator::instance().topOverlay()->findChild<DialogBox *>();
    QVERIFY(box);
    box->buttons().at(1)->click();
    QTRY_VERIFY(list->servers().isEmpty());
    QVERIFY(sources().servers().isEmpty());
    QTRY_COMPARE(focused(), list->addButton());
    QCOMPARE(Navigator::instance().top(), list);
}

// Wrong credentials: "Connect Failed", the form stays filled, nothing is saved.
void WebdavScreensTest::wrongLoginIsRefused()
{
    auto *add = openAddForm();
    QVERIFY(add);
    add->urlRow()->setText(m_server.address());
    add->userRow()->setText(u"me"_s);
    add->passwordRow()->setText(u"wrong"_s);
    add->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().contains(u"Connect Failed"_s), 5000);
    QCOMPARE(Navigator::instance().top(), add);
    QCOMPARE(add->passwordRow()->text(), u"wrong"_s);
    QVERIFY(sources().servers().isEmpty());
    add->passwordRow()->setText(QString());
    add->saveButton()->click();
    QVERIFY(Toast::visibleTexts().contains(u"Password Can Not Be Null"_s));
}

// A Movies root of the server's movies folder: folders, videos whatever the case of their
// extension, and installers; hidden entries, subtitles, other files and names without an
// extension are not shown; a folder of only hidden entries says "folder is empty".
void WebdavScreensTest::browseHidesWhatTheAreaHides()
{
    NetworkFolder source = server();
    source.name = u"Movies"_s;
    source.path = u"/movies"_s;
    source.type = NetworkFolder::movie;
    Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder::root(source));
    auto *page = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 5000);
    QStringList shown;
    for (const auto &e : page->shown())
        shown << e.name;
    shown.sort();
    for (const auto *name : {"a.mkv", "B.MKV", "my film #1.mp4", "100% fun?.mp4", "c++ guide.mp4", "电影.mp4", "Season 1",
                             "empty", "setup.apk", "setup.APK"})
        QVERIFY2(shown.contains(QString::fromUtf8(name)), name);
    for (const auto *name : {"a.srt", ".trailer.mp4", "Thumbs.db", "notes.txt", "README", "ends with dot.", ".thumbnails"})
        QVERIFY2(!shown.contains(QString::fromUtf8(name)), name);
    QTRY_COMPARE(focused(), page->list()->cellAt(0));

    NetworkFolder hidden = server();
    hidden.path = u"/hidden"_s;
    hidden.type = NetworkFolder::movie;
    Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder{hidden, u"hidden"_s, u"/hidden"_s, NetworkFolder::movie, false});
    auto *empty = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
    QTRY_VERIFY_WITH_TIMEOUT(empty->loaded(), 5000);
    QVERIFY(empty->findChild<QLabel *>(u"emptyText"_s)->isVisible());
    QVERIFY(!empty->switchButton());
}

void WebdavScreensTest::backCancelsAListingThatNeverComes_data()
{
    QTest::addColumn<bool>("chooser");
    QTest::addRow("folder browser") << false;
    QTest::addRow("folder chooser") << true;
}

// A server that never answers: the loading overlay shows above the new page and holds the
// keys; Back cancels the listing and leaves the page; no toast, nothing stored.
void WebdavScreensTest::backCancelsAListingThatNeverComes()
{
    QFETCH(bool, chooser);
    LoopbackHttpServer silent;
    QVERIFY(silent.start());
    silent.setSilent(u"/dav/"_s);
    NetworkFolder source = server();
    source.networkAddress = silent.url(u"/dav"_s).toString();
    source.type = NetworkFolder::movie;
    QWidget *below = Navigator::instance().top();
    if (chooser)
        Navigator::instance().open<Screen::WebdavSelectFolder>(BrowseFolder::root(source));
    else
        Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder::root(source));
    QWidget *page = Navigator::instance().top();
    QVERIFY(page != below);
    QTRY_VERIFY(LoadingTokens::current()->isShowing());
    QWidget *window = page->window();
    QWidget *atCentre = window->childAt(window->rect().center());
    QVERIFY2(atCentre && (atCentre->objectName() == u"loadingOverlay"_s
                          || atCentre->parentWidget()->objectName() == u"loadingOverlay"_s),
             atCentre ? atCentre->metaObject()->className() : "nothing");
    QCOMPARE(focused()->objectName(), u"loadingOverlay"_s);
    QTRY_VERIFY(!silent.requests(u"/dav/"_s).isEmpty());   // the listing waits at the server
    TestSupport::hold(Qt::Key_Escape, 100);
    QTRY_COMPARE(Navigator::instance().top(), below);
    QVERIFY(!LoadingTokens::current()->isShowing());
    QVERIFY(!Toast::visibleTexts().contains(u"Connection Error"_s));
}

// A failed listing says why in place, with Retry focused, never "folder is empty"; Retry asks
// the server again and fails the same way; Back leaves. The same for a server that is down.
void WebdavScreensTest::failedListingShowsWhyAndRetries()
{
    LoopbackHttpServer failing;
    QVERIFY(failing.start());
    failing.setBody(u"/dav/"_s, "busy", "text/plain", 503);
    NetworkFolder source = server();
    source.networkAddress = failing.url(u"/dav"_s).toString();
    source.type = NetworkFolder::movie;
    QWidget *below = Navigator::instance().top();
    Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder::root(source));
    auto *page = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 10000);
    QCOMPARE(page->failureReason(), u"The server answered with HTTP status 503."_s);
    QVERIFY(page->failurePanel()->isVisible());
    QVERIFY(!page->findChild<QLabel *>(u"emptyText"_s)->isVisible());
    QTRY_COMPARE(focused(), page->retryButton());
    // The reason is shown in place; no toast covers it.
    QVERIFY(!Toast::visibleTexts().contains(u"Connection Error"_s));
    QCOMPARE(failing.requests(u"/dav/"_s).size(), 1);

    press(Qt::Key_Select);
    QTRY_COMPARE(failing.requests(u"/dav/"_s).size(), 2);
    QTRY_VERIFY(!LoadingTokens::current()->isShowing() && page->loaded());
    QCOMPARE(page->failureReason(), u"The server answered with HTTP status 503."_s);
    QTRY_COMPARE(focused(), page->retryButton());
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), below);

    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    source.networkAddress = u"http://127.0.0.1:%1/dav/"_s.arg(port);
    Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder::root(source));
    page = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
    QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 10000);
    QCOMPARE(page->failureReason(), u"The server could not be reached."_s);
}

TARVIX_TEST_MAIN(WebdavScreensTest)
#include "test_webdav_screens.moc"
