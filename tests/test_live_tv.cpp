#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "atv/ChannelListAddPage.h"
#include "controls/RemoteLineEdit.h"
#include "controls/RenamePage.h"
#include "core/CatchupAddress.h"
#include "core/ChannelListStore.h"
#include "core/LiveAddressMemory.h"
#include "core/StallWatch.h"
#include "core/PlaylistFile.h"
#include "atv/ArchiveBar.h"
#include "atv/ChannelNameBox.h"
#include "atv/GuideView.h"
#include "atv/Menu.h"
#include "atv/MenuRow.h"
#include "atv/Screens.h"
#include "atv/TvPlayerPage.h"
#include "atv/TvSettingPage.h"
#include "controls/DialogBox.h"
#include "controls/IconButton.h"
#include "controls/ImageCache.h"
#include "controls/LoadingTokens.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "player/MediaEngine.h"
#include "state/TitleBarStateModel.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "models/EventBus.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/Sealing.h"
#include "tool/SettingsStore.h"
#include "tool/StandardFolders.h"
#include "tool/StoreKeys.h"
#include "controls/Theme.h"
#include "controls/Toast.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

// Live TV as a user meets it: the sources screens, the player on the real engine against
// loopback streams, the channel menu and the reload road.
class LiveTvTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addUrlSourceAndActivateFromHome();
    void addPageRefusals_data();
    void addPageRefusals();
    void addFromFile_data();
    void addFromFile();
    void limitFiftyAndDelete();
    void renameByLongSelect();
    void activationFailuresKeepTheActiveList();
    void backCancelsAWaitingActivation();
    void stepsWrapAndPositionIsKept();
    void mediaKeysStepPauseAndStop();
    void addressSwitchingAndFallback();
    void stallMovesOnOnceAndPauseDoesNot();
    void rememberedAddressIsTriedFirst();
    void guideShowsNowAndNext();
    void guideGridByKeys();
    void catchupFromTheGuide();
    void numberKeysPickChannels();
    void favouritesAndRecentSurviveAReload();
    void channelSearchByKeys();
    void favouriteShowsAtOnce();
    void logosOrInitials();
    void holdingDownChangesOnce();
    void reloadOfferedWhenServerTextChanges();
    void menuKeysChooseAChannel();
    void menuSourcesRoadReloadsThePlayer();
    void unreadableListLeavesABlackScreen();
    void fullScreenFromTheTitleBar();
    void fullScreenByKeysKeepsTheRemoteWorking();
    void firstPlayerKeepsTheWindow();
    void longSelectOnASourceKeepsItsMenu();
    void escapeLeavesFromTextFields();
    void noStoredListShowsError();
    void dialogButtonsShowTheirFocus();

private:
    QString playlist(const QStringList &entries) const;
    SettingsStore &store();
    void activate(const QString &text, const QString &url = {});
    // A guide served at path (the player keeps a guide it loaded from an address for a day:
    // each test serves its own); programmes as (channel id, start, stop, title).
    QString serveGuide(const QString &path, const QList<std::tuple<QString, qint64, qint64, QString>> &programmes);
    GuideView *guideView() const;
    TvPlayerPage *openPlayer();
    QStringList requestedPaths() const;
    // Select in the player, and the channel menu it opens (null if none within 5 s).
    static Menu *openMenu();
    static QStringList names(const QList<Channel> &channels);
    bool toastShown(const QString &text) const { return Toast::visibleTexts().contains(text); }

    std::unique_ptr<MyApp> m_root;
    LoopbackHttpServer m_server;
    QTemporaryDir m_documents;
    std::unique_ptr<SettingsStore> m_store;
};

void LiveTvTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    QVERIFY(m_server.start());
    const QString stream = MediaFixtures::instance().longTransportStream();
    QVERIFY2(!stream.isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
    for (const auto *name : {"/a.ts", "/b.ts", "/c.ts", "/d.ts"})
        m_server.serveFile(QLatin1String(name), stream, "video/mp2t");
    StandardFolders::setDocumentsForTests(m_documents.path());
}

void LiveTvTest::init()
{
    TestSupport::removeStore();
    m_store = std::make_unique<SettingsStore>(SettingsStore::defaultPath());
    m_server.clearRequests();
    m_root = TestSupport::startRoot();
}

void LiveTvTest::cleanup()
{
    m_root.reset();
    m_store.reset();   // the root took its toasts along: none leaks into the next test
}

QString LiveTvTest::playlist(const QStringList &entries) const
{
    // entries: "group|name|/path" lines
    return ScreenSteps::channelPlaylist(m_server, entries);
}

SettingsStore &LiveTvTest::store()
{
    return *m_store;
}

void LiveTvTest::activate(const QString &text, const QString &url)
{
    ScreenSteps::activateChannelList(store(), text, url);
}

TvPlayerPage *LiveTvTest::openPlayer()
{
    return ScreenSteps::openTvPlayer();
}

Menu *LiveTvTest::openMenu()
{
    press(Qt::Key_Select);
    Overlay *top = nullptr;
    if (!QTest::qWaitFor([&] { return (top = Navigator::instance().topOverlay()) != nullptr; }, 5000))
        return nullptr;
    return top->findChild<Menu *>();
}

QStringList LiveTvTest::names(const QList<Channel> &channels)
{
    QStringList out;
    for (const Channel &c : channels)
        out << c.name;
    return out;
}

QStringList LiveTvTest::requestedPaths() const
{
    QStringList paths;
    for (const auto &r : m_server.requests())
        paths << r.path;
    return paths;
}

// First run: TV opens the sources screen; a URL source is added, activated, and the player
// replaces the sources screen and plays the first channel with the fixed User-Agent.
void LiveTvTest::addUrlSourceAndActivateFromHome()
{
    const QString text = playlist({u"News|One (HD)|/a.ts"_s, u"News|Two|/b.ts"_s});
    m_server.setBody(u"/list.m3u"_s, text.toUtf8());
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    press(Qt::Key_Select);
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QVERIFY(sources);
    QTRY_COMPARE(focused(), sources->addButton());
    press(Qt::Key_Select);
    auto *add = qobject_cast<ChannelListAddPage *>(Navigator::instance().top());
    QVERIFY(add);
    QCOMPARE(focused(), add->nameRow()->field());
    QTest::keyClicks(focused(), u"  My List  "_s);
    press(Qt::Key_Down);
    QCOMPARE(focused(), add->urlRow()->field());
    QTest::keyClicks(focused(), m_server.url(u"/list.m3u"_s).toString());
    press(Qt::Key_Down);
    QCOMPARE(focused(), add->doneButton());
    press(Qt::Key_Select);
    QTRY_COMPARE(Navigator::instance().top(), sources);
    QCOMPARE(sources->sources().size(), 1);
    QCOMPARE(sources->sources().first().name, u"My List"_s);
    QCOMPARE(TestSupport::unnamedFocusables(sources), QStringList());
    QCOMPARE(ChannelListStore(store()).sources(), sources->sources());

    press(Qt::Key_Down);
    QCOMPARE(focused()->objectName(), u"sourceRow"_s);
    press(Qt::Key_Select);
    TvPlayerPage *player = nullptr;
    QTRY_VERIFY(player = qobject_cast<TvPlayerPage *>(Navigator::instance().top()));
    QCOMPARE(Navigator::instance().depth(), 2);
    QCOMPARE(store().integer(StoreKeys::tvState), std::optional<qint64>(1));
    QCOMPARE(store().sealedText(StoreKeys::content), text);
    QCOMPARE(store().sealedText(StoreKeys::url), m_server.url(u"/list.m3u"_s).toString());
    QTRY_VERIFY_WITH_TIMEOUT(player->ready(), 5000);
    QCOMPARE(player->nameBox()->name(), u"One"_s);
    QVERIFY(player->nameShown());
    const auto streams = m_server.requests(u"/a.ts"_s);
    QVERIFY(!streams.isEmpty());
    QCOMPARE(streams.first().header("User-Agent"), TvPlayerPage::userAgent().toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(!player->loading(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->nameShown(), 4000);
    // An unchanged server text offers no reload.
    QVERIFY(!Navigator::instance().topOverlay());

    // Back leads home; the next TV press opens the player directly.
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), home);
    QVERIFY(openPlayer());
}

void LiveTvTest::addPageRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");   // "" for an empty address field
    QTest::addColumn<QString>("toast");
    QTest::addRow("no name") << u"   "_s << u"/list.m3u"_s << u"Name Can No Be Null"_s;
    QTest::addRow("no address") << u"n"_s << QString() << u"Url Can Not Be Null"_s;
    QTest::addRow("404") << u"n"_s << u"/gone.m3u"_s << u"Network Error"_s;
    QTest::addRow("no channels in the text") << u"n"_s << u"/garbage.txt"_s << u"Get Channels Faild"_s;
    QTest::addRow("list past 64 MiB") << u"n"_s << u"/endless.m3u"_s << u"Network Error"_s;
    QTest::addRow("server never answers") << u"n"_s << u"/silent.m3u"_s << QString();
}

// Each refusal shows its toast and saves nothing; a server that never answers keeps the
// window responsive behind the loading overlay.
void LiveTvTest::addPageRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, toast);
    m_server.setBody(u"/list.m3u"_s, playlist({u"G|C|/a.ts"_s}).toUtf8());
    m_server.setBody(u"/garbage.txt"_s, "\x01\x02 not a playlist");
    m_server.setSilent(u"/silent.m3u"_s);
    // A list announced past the limit; the endless, unannounced reply is the parser test's.
    m_server.setStalling(u"/endless.m3u"_s, "#EXTM3U\n", PlaylistFile::maxListBytes + 1);
    Navigator::instance().push(new TvSettingPage);
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_VERIFY(sources->addButton());
    sources->addButton()->click();
    auto *add = qobject_cast<ChannelListAddPage *>(Navigator::instance().top());
    QVERIFY(add);
    add->nameRow()->setText(name);
    if (!path.isEmpty())
        add->urlRow()->setText(m_server.url(path).toString());
    add->doneButton()->click();
    if (toast.isEmpty()) {
        QTRY_VERIFY(!m_server.requests(path).isEmpty());   // the request waits at the server
        QCOMPARE(Navigator::instance().top(), add);
        Navigator::instance().pop();   // leaving while the request waits
        QCOMPARE(Navigator::instance().top(), sources);
        QTRY_VERIFY(!LoadingTokens::current()->isShowing());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(toastShown(toast), 20000);
        QCOMPARE(Navigator::instance().top(), add);
    }
    QVERIFY(!store().contains(SettingsStore::storedKey(StoreKeys::myChannelLists)));
}

void LiveTvTest::addFromFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("added");
    const QByteArray good = "CCTV1,http://127.0.0.1:1/a.ts\nSports,ESPN,http://127.0.0.1:1/b.ts\n";
    QTest::addRow("plain list") << u"list.txt"_s << good << QStringList() << true;
    QTest::addRow("other type") << u"list.pdf"_s << good << QStringList{u"Only Support M3u Or Txt"_s} << false;
    QTest::addRow("empty") << u"empty.m3u"_s << QByteArray() << QStringList{u"File Content Null"_s} << false;
    QTest::addRow("no separators") << u"words.txt"_s << QByteArray("just words")
                                   << QStringList{u"File Content Error"_s, u"Get Channels Faild"_s} << false;
    QTest::addRow("2 MiB + 1") << u"big.m3u"_s << QByteArray(2097153, 'x') << QStringList{u"File Size Too Large"_s}
                               << false;
    QTest::addRow("not UTF-8: silent") << u"latin.txt"_s << QByteArray("Caf\xe9,http://h/x\n") << QStringList()
                                       << false;
}

// Adding from a file: the checks and their toasts, and the private copy of an accepted file.
void LiveTvTest::addFromFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, toasts);
    QFETCH(bool, added);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    auto &chooser = ChannelListAddPage::fileChooser();
    const auto saved = chooser;
    QString startedIn;
    chooser = [&](QWidget *, const QString &start) {
        startedIn = start;
        return path;
    };
    // A folder left open to others by an earlier version is closed again.
    const QString copies = m_documents.filePath(u"m3ufiles"_s);
    QVERIFY(QDir().mkpath(copies));
    QVERIFY(QFile::setPermissions(copies, QFileDevice::Permissions(0x7755)));
    std::optional<MyChannelList> result;
    QVERIFY(Navigator::instance().open<Screen::ChannelListAdd>([&result](const MyChannelList &r) { result = r; }));
    auto *add = qobject_cast<ChannelListAddPage *>(Navigator::instance().top());
    QVERIFY(add);
    add->nameRow()->setText(u"Mine"_s);
    add->fileButton()->click();
    chooser = saved;
    QCOMPARE(startedIn, m_documents.path());
    for (const QString &t : toasts)
        QVERIFY2(toastShown(t), qPrintable(Toast::visibleTexts().join(u", "_s)));
    if (toasts.isEmpty() && !added)
        QVERIFY(Toast::visibleTexts().isEmpty());
    QCOMPARE(result.has_value(), added);
    if (!added)
        return;
    const MyChannelList source = *result;
    QCOMPARE(source.name, u"Mine"_s);
    QCOMPARE(source.from, u"file"_s);
    QVERIFY(source.url.startsWith(m_documents.path() + u"/m3ufiles/"_s));
    QVERIFY(source.url.endsWith(u".txt"_s));
    QFile copy(source.url);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), content);
    // The copy holds what the store seals: the owner's alone.
    QCOMPARE(QFileInfo(source.url).permissions() & 0x7077, QFileDevice::Permissions(0x6000));
    QCOMPARE(QFileInfo(copies).permissions() & 0x7077, QFileDevice::Permissions(0x7000));
}

// Fifty sources are the limit; after a delete (long Select, Delete) adding works again.
void LiveTvTest::limitFiftyAndDelete()
{
    QList<MyChannelList> fifty;
    for (int i = 0; i < 50; ++i)
        fifty << MyChannelList{u"S%1"_s.arg(i), u"http://127.0.0.1:1/%1"_s.arg(i), u"url"_s};
    ChannelListStore(store()).saveSources(fifty);
    Navigator::instance().push(new TvSettingPage);
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(sources->sources().size(), 50);
    sources->addButton()->setFocus();
    press(Qt::Key_Select);
    QVERIFY(toastShown(u"Limit 50"_s));
    QCOMPARE(Navigator::instance().top(), sources);

    press(Qt::Key_Down);
    QCOMPARE(focused()->objectName(), u"sourceRow"_s);
    TestSupport::hold(Qt::Key_Select, 700);
    auto *overlay = Navigator::instance().topOverlay();
    QVERIFY(overlay);
    auto *box = overlay->findChild<DialogBox *>();
    QCOMPARE(box->buttons().size(), 2);
    QCOMPARE(box->buttons().at(1)->text(), u"Delete"_s);
    QCOMPARE(focused(), box->buttons().at(0));
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(sources->sources().size(), 49);
    QCOMPARE(sources->sources().first().name, u"S1"_s);
    QCOMPARE(ChannelListStore(store()).sources().size(), 49);
    sources->addButton()->click();
    QVERIFY(qobject_cast<ChannelListAddPage *>(Navigator::instance().top()));
    Navigator::instance().pop();

    // Deleting the last source removes the stored key.
    ChannelListStore(store()).saveSources({fifty.first()});
    Navigator::instance().pop();
    Navigator::instance().push(new TvSettingPage);
    sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(sources->sources().size(), 1);
    auto *row = sources->findChild<FocusButton *>(u"sourceRow"_s);
    QVERIFY(row);
    emit row->longPressed();
    Navigator::instance().topOverlay()->findChild<DialogBox *>()->buttons().at(1)->click();
    QTRY_VERIFY(sources->sources().isEmpty());
    QVERIFY(!store().contains(SettingsStore::storedKey(StoreKeys::myChannelLists)));
}

// Rename: spaces only are refused; the stored name is trimmed; address and kind stay.
void LiveTvTest::renameByLongSelect()
{
    ChannelListStore(store()).saveSources({{u"Old"_s, u"http://127.0.0.1:1/x"_s, u"url"_s}});
    Navigator::instance().push(new TvSettingPage);
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(sources->sources().size(), 1);
    press(Qt::Key_Down);
    TestSupport::hold(Qt::Key_Select, 700);
    QVERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Select);   // Rename, focused first
    auto *edit = qobject_cast<RenamePage *>(Navigator::instance().top());
    QTRY_VERIFY(edit = qobject_cast<RenamePage *>(Navigator::instance().top()));
    QCOMPARE(edit->nameRow()->text(), u"Old"_s);
    edit->nameRow()->setText(u"   "_s);
    edit->saveButton()->click();
    QVERIFY(toastShown(u"Name Can No Be Null"_s));
    QCOMPARE(Navigator::instance().top(), edit);
    edit->nameRow()->setText(u"  New  "_s);
    edit->saveButton()->click();
    QTRY_COMPARE(Navigator::instance().top(), sources);
    const auto stored = ChannelListStore(store()).sources();
    QCOMPARE(stored, (QList<MyChannelList>{{u"New"_s, u"http://127.0.0.1:1/x"_s, u"url"_s}}));
}

// A source whose playlist can no longer be loaded leaves the active list as it was; a file
// source's activation drops the URL and text of an earlier URL source.
void LiveTvTest::activationFailuresKeepTheActiveList()
{
    activate(playlist({u"G|Keep|/a.ts"_s}), m_server.url(u"/old.m3u"_s).toString());
    store().removeName(StoreKeys::tvState);
    const QString before = store().sealedText(StoreKeys::channelLists);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"good.m3u"_s);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(playlist({u"F|FromFile|/b.ts"_s}).toUtf8());
    }
    ChannelListStore(store()).saveSources({{u"gone"_s, dir.filePath(u"missing.m3u"_s), u"file"_s},
                                           {u"down"_s, m_server.url(u"/down.m3u"_s).toString(), u"url"_s},
                                           {u"good"_s, file, u"file"_s}});
    QStringList chosen;
    QVERIFY(Navigator::instance().open<Screen::TvSourceChoice>([&chosen](const MyChannelList &list) { chosen << list.name; }));
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(sources->sources().size(), 3);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QVERIFY(toastShown(u"Error"_s));
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY_WITH_TIMEOUT(toastShown(u"Network Error"_s), 5000);
    QCOMPARE(store().sealedText(StoreKeys::channelLists), before);
    QCOMPARE(Navigator::instance().top(), sources);

    QVERIFY(chosen.isEmpty());
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().top() != sources);   // the menu road closes the screen with the list
    QCOMPARE(chosen, QStringList{u"good"_s});
    QVERIFY(store().sealedText(StoreKeys::channelLists).contains(u"FromFile"_s));
    QVERIFY(!store().contains(SettingsStore::storedKey(StoreKeys::url)));
    QVERIFY(!store().contains(SettingsStore::storedKey(StoreKeys::content)));
    QVERIFY(!store().integer(StoreKeys::tvState));   // only the home road sets it
}

// Back while the overlay waits for a server that never answers cancels the request: the
// overlay goes, the connection closes, nothing is stored, and the same Escape does not also
// leave the sources screen. The screen takes keys again afterwards.
void LiveTvTest::backCancelsAWaitingActivation()
{
    activate(playlist({u"G|Keep|/a.ts"_s}), m_server.url(u"/old.m3u"_s).toString());
    store().removeName(StoreKeys::tvState);
    const QString lists = store().sealedText(StoreKeys::channelLists);
    const QString content = store().sealedText(StoreKeys::content);
    const QString url = store().sealedText(StoreKeys::url);
    m_server.setSilent(u"/silent.m3u"_s);
    ChannelListStore(store()).saveSources({{u"never"_s, m_server.url(u"/silent.m3u"_s).toString(), u"url"_s}});
    auto *home = Navigator::instance().top();
    Navigator::instance().push(new TvSettingPage);
    QPointer<TvSettingPage> sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(sources->sources().size(), 1);
    press(Qt::Key_Down);
    QWidget *row = focused();
    QCOMPARE(row->objectName(), u"sourceRow"_s);
    press(Qt::Key_Select);
    QVERIFY(LoadingTokens::current()->isShowing());
    QTRY_COMPARE(m_server.openSilentConnections(), 1);

    // Held as a person holds it: events run between the press and the release.
    TestSupport::hold(Qt::Key_Escape, 150);
    QTRY_VERIFY(!LoadingTokens::current()->isShowing());
    QTRY_COMPARE(m_server.openSilentConnections(), 0);
    QVERIFY2(sources && Navigator::instance().top() == sources, "the Escape left the screen too");
    QCOMPARE(focused(), row);
    QVERIFY(Toast::visibleTexts().isEmpty());
    QCOMPARE(store().sealedText(StoreKeys::channelLists), lists);
    QCOMPARE(store().sealedText(StoreKeys::content), content);
    QCOMPARE(store().sealedText(StoreKeys::url), url);
    QVERIFY(!store().integer(StoreKeys::tvState));

    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), home);
}

// Down and Up step across groups with wrap-around; each change stores the position, which
// the next opening resumes.
// The remote's media keys: Next and Previous step channels, play/pause pauses and plays,
// Stop leaves the player.
void LiveTvTest::mediaKeysStepPauseAndStop()
{
    activate(playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 10000);
    press(Qt::Key_MediaNext);
    QCOMPARE(player->position().channelIndex(), 1);
    press(Qt::Key_MediaPrevious);
    QCOMPARE(player->position().channelIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 10000);
    press(Qt::Key_MediaTogglePlayPause);
    QTRY_VERIFY(!player->engine()->isPlaying());
    press(Qt::Key_MediaPlay);
    QTRY_VERIFY(player->engine()->isPlaying());
    press(Qt::Key_MediaStop);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
}

void LiveTvTest::stepsWrapAndPositionIsKept()
{
    activate(playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s, u"B|B1|/c.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    QCOMPARE(player->menuNames(), (QStringList{u"SwitchLine"_s, u"A"_s, u"B"_s}));
    using P = std::pair<int, int>;
    auto at = [&player] { return P(player->position().menuIndex(), player->position().channelIndex()); };
    QCOMPARE(at(), P(1, 0));
    press(Qt::Key_Up);   // first of first wraps to the last of the last
    QCOMPARE(at(), P(2, 0));
    QCOMPARE(player->nameBox()->name(), u"B1"_s);
    press(Qt::Key_Down);   // last of last wraps to the first
    QCOMPARE(at(), P(1, 0));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(at(), P(2, 0));
    QCOMPARE(store().integer(StoreKeys::playingMenuIndex), std::optional<qint64>(2));
    QCOMPARE(store().integer(StoreKeys::playingChannelIndex), std::optional<qint64>(0));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/c.ts"_s).size() > 0, 5000);

    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    player = openPlayer();
    QCOMPARE(at(), P(2, 0));
    QCOMPARE(player->nameBox()->name(), u"B1"_s);

    // A stored position past the list's end restarts at the first channel.
    store().setInteger(StoreKeys::playingMenuIndex, 9);
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    player = openPlayer();
    QCOMPARE(at(), P(1, 0));
}

// Left and Right step through a channel's addresses with the SwitchLine toast; a failing
// address falls over to the next one by itself, and the last one's failure opens nothing.
void LiveTvTest::stallMovesOnOnceAndPauseDoesNot()
{
    // A server that sends the start of a stream and then only null packets: the connection
    // stays busy, the picture stops.
    QFile file(MediaFixtures::instance().longTransportStream());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(96 * 1024);
    QByteArray nulls;
    for (int i = 0; i < 7; ++i)
        nulls += QByteArray("\x47\x1f\xff\x10", 4) + QByteArray(184, '\xff');
    for (const auto *path : {"/stall1.ts", "/stall2.ts"})
        m_server.setStreaming(QLatin1String(path), 200, "video/mp2t", head, nulls, 200, 64 * 1024 * 1024);
    activate(playlist({u"A|Stalls|/stall1.ts"_s, u"A|Stalls|/a.ts"_s, u"A|Paused|/b.ts"_s, u"A|All|/stall1.ts"_s,
                       u"A|All|/stall2.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/stall1.ts"_s).size() > 0, 5000);
    // The picture stops: the next address within the stall time (after what was sent plays).
    QTRY_COMPARE_WITH_TIMEOUT(player->position().addressIndex(), 1, 20000);
    QVERIFY(toastShown(u"SwitchLine 2/2"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!player->loading(), 5000);
    // Once: the good address plays on.
    QTest::qWait(StallWatch::stallMs + 1500);
    QCOMPARE(player->position().addressIndex(), 1);
    QVERIFY(!player->gaveUp());

    // A pause of the user's is no stall.
    press(Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 10000);
    press(Qt::Key_MediaPause);
    QTRY_VERIFY(player->engine()->isPaused());
    QTest::qWait(StallWatch::stallMs + 1500);
    QCOMPARE(player->position().channelIndex(), 1);
    QCOMPARE(player->position().addressIndex(), 0);
    QVERIFY(!player->gaveUp());
    press(Qt::Key_MediaPlay);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 5000);

    // Every address stalls: it stops on the spinner instead of going round.
    m_server.clearRequests();
    press(Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(player->gaveUp(), 40000);
    QCOMPARE(player->position().addressIndex(), 1);
    QVERIFY(player->loading());
    QCOMPARE(m_server.requests(u"/stall1.ts"_s).size(), 1);
    QTest::qWait(1500);
    QCOMPARE(m_server.requests(u"/stall1.ts"_s).size(), 1);
}

void LiveTvTest::rememberedAddressIsTriedFirst()
{
    const QString text = playlist({u"A|One|/a.ts"_s, u"A|Two|/missing1.ts"_s, u"A|Two|/b.ts"_s, u"A|Two|/c.ts"_s});
    activate(text);
    {
        // What playing "Two" on /c.ts for a minute leaves behind.
        ChannelListStore lists(store());
        LiveAddressMemory memory(store(), lists.activeList());
        const Channel two = lists.activeList().first().channels.at(1);
        memory.remember(two, m_server.url(u"/c.ts"_s).toString());
    }
    auto *player = openPlayer();
    QVERIFY(player);
    m_server.clearRequests();
    press(Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/c.ts"_s).size() > 0, 5000);
    QCOMPARE(player->position().addressIndex(), 2);
    QVERIFY(m_server.requests(u"/missing1.ts"_s).isEmpty());
    // Left and Right keep the list's order.
    QTRY_VERIFY_WITH_TIMEOUT(!player->loading(), 5000);
    press(Qt::Key_Right);
    QCOMPARE(player->position().addressIndex(), 0);

    // Another list forgets it.
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    activate(text + u"#EXTINF:-1,Three\n%1\n"_s.arg(m_server.url(u"/d.ts"_s).toString()));
    player = openPlayer();
    QVERIFY(player);
    press(Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/b.ts"_s).size() > 0, 8000);
    QCOMPARE(player->position().addressIndex(), 1);
}

void LiveTvTest::guideShowsNowAndNext()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    activate(ScreenSteps::guidePlaylist(m_server, now));

    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(!player->guide().isEmpty(), 8000);
    const QString at = QDateTime::fromSecsSinceEpoch(now - 600).toString(u"HH:mm"_s);
    QCOMPARE(player->nameBox()->now(), at + u" Morning News"_s);
    QVERIFY(player->nameBox()->next().endsWith(u" Weather"_s));

    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    auto *menu = Navigator::instance().topOverlay()->findChild<Menu *>();
    QVERIFY(menu);
    QCOMPARE(menu->channelRow(0)->guideNow(), at + u" Morning News"_s);
    QCOMPARE(menu->channelRow(1)->guideNow(), at + u" Film"_s);
    QCOMPARE(menu->channelRow(1)->guideNext(), QString());
    QCOMPARE(menu->channelRow(2)->guideNow(), QString());
    press(Qt::Key_Escape);
}

QString LiveTvTest::serveGuide(const QString &path, const QList<std::tuple<QString, qint64, qint64, QString>> &programmes)
{
    const auto stamp = [](qint64 secs) {
        return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(u"yyyyMMddhhmmss"_s) + u" +0000"_s;
    };
    QString guide = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>\n"_s;
    for (const auto &[channel, start, stop, title] : programmes) {
        guide += u"<programme start=\"%1\" stop=\"%2\" channel=\"%3\"><title>%4</title><desc>About %4</desc></programme>\n"_s.arg(
            stamp(start), stamp(stop), channel, title);
    }
    guide += u"</tv>\n"_s;
    m_server.setBody(path, guide.toUtf8(), "application/xml");
    return m_server.url(path).toString();
}

GuideView *LiveTvTest::guideView() const
{
    Overlay *top = Navigator::instance().topOverlay();
    return top ? qobject_cast<GuideView *>(top->content()) : nullptr;
}

// The guide opens from the "Guide" row above the channel menu's groups and from the Menu key,
// on the playing channel's programme on now; Left and Right move through programmes, Up and
// Down through channels (held: one row per repeat, none lost, only rows in view drawn);
// Select on a future programme shows its details, on a channel without guide plays it live;
// Back returns to the player on the channel that was playing.
void LiveTvTest::guideGridByKeys()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString guide = serveGuide(u"/grid-guide.xml"_s, {{u"one.tv"_s, now - 3000, now - 600, u"Earlier"_s},
                                                           {u"one.tv"_s, now - 600, now + 600, u"Morning News"_s},
                                                           {u"one.tv"_s, now + 600, now + 1800, u"Weather"_s}});
    QStringList entries{u"A|One|/a.ts"_s, u"A|Two|/b.ts"_s};
    for (int i = 0; i < 60; ++i)
        entries << u"B|B%1|/c.ts"_s.arg(i);
    QString text = playlist(entries);
    text.replace(u"#EXTM3U\n"_s, u"#EXTM3U url-tvg=\"%1\"\n"_s.arg(guide));
    text.replace(u"group-title=\"A\",One"_s, u"tvg-id=\"one.tv\" group-title=\"A\",One"_s);
    activate(text);
    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(!player->guide().isEmpty(), 8000);

    // From the menu: Left to the groups, Up past the sources row to "Guide".
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    auto *menu = Navigator::instance().topOverlay()->findChild<Menu *>();
    QVERIFY(menu && menu->guideRow());
    QTRY_COMPARE(focused(), menu->channelRow(0));
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    QCOMPARE(focused(), menu->groupRow(0));
    press(Qt::Key_Up);
    QCOMPARE(focused(), menu->guideRow());
    press(Qt::Key_Select);
    QTRY_VERIFY(guideView());
    GuideView *view = guideView();
    QTRY_COMPARE(focused(), view);
    QCOMPARE(view->grid().row(), 0);
    QCOMPARE(view->infoTitle(), u"Morning News"_s);
    QVERIFY(view->infoTime().endsWith(u"One"_s));

    press(Qt::Key_Right);
    QCOMPARE(view->infoTitle(), u"Weather"_s);
    press(Qt::Key_Right);
    QCOMPARE(view->infoTitle(), u"Weather"_s);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    QCOMPARE(view->infoTitle(), u"Earlier"_s);
    press(Qt::Key_Left);
    QCOMPARE(view->infoTitle(), u"Earlier"_s);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    QCOMPARE(view->grid().row(), 1);
    QCOMPARE(view->infoTitle(), u"No information"_s);

    // A held Down: every repeat moves one row, down to the last; the rows drawn stay those in view.
    for (int i = 0; i < 70; ++i)
        QTest::sendKeyEvent(QTest::KeyAction::Press, view, Qt::Key_Down, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Release, view, Qt::Key_Down, QString(), Qt::NoModifier);
    QCOMPARE(view->grid().row(), 61);
    QVERIFY(view->topRow() <= 61 && 61 < view->topRow() + view->visibleRows());
    view->repaint();
    QVERIFY(view->paintedRows() <= view->visibleRows());
    for (int i = 0; i < 61; ++i)
        QTest::sendKeyEvent(QTest::KeyAction::Press, view, Qt::Key_Up, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::KeyAction::Release, view, Qt::Key_Up, QString(), Qt::NoModifier);
    QCOMPARE(view->grid().row(), 0);
    QCOMPARE(view->topRow(), 0);
    QCOMPARE(view->infoTitle(), u"Morning News"_s);

    // A future programme: its details, and the guide stays.
    press(Qt::Key_Right);
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay()->findChild<DialogBox *>());
    QVERIFY(Navigator::instance().topOverlay()->findChild<DialogBox *>()->findChildren<QWidget *>().size() > 0);
    press(Qt::Key_Select);
    QTRY_COMPARE(guideView(), view);
    QTRY_COMPARE(focused(), view);

    // Back: the player, on the channel that was playing.
    press(Qt::Key_Escape);
    QTRY_VERIFY(!guideView());
    QCOMPARE(Navigator::instance().top(), player);
    QCOMPARE(player->position().channelIndex(), 0);
    QVERIFY(!player->playingArchive());

    // The Menu key opens it too; Select on a channel without guide plays it.
    press(Qt::Key_Menu);
    QTRY_VERIFY(guideView());
    m_server.clearRequests();
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(!guideView());
    QCOMPARE(player->position().channelIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(u"/b.ts"_s).isEmpty(), 8000);
    if (!qEnvironmentVariableIsEmpty("TARVIX_SHOTS")) {
        press(Qt::Key_Menu);
        QTRY_VERIFY(guideView());
        guideView()->window()->grab().save(qEnvironmentVariable("TARVIX_SHOTS") + u"/live-guide.png"_s);
        press(Qt::Key_Escape);
    }
}

// A past programme chosen in the guide plays from the channel's archive: the server receives
// the address the catch-up rules give, the programme's time line shows, Right seeks in it and
// Back returns to live; "Watch from the start" plays the programme on now from its start.
void LiveTvTest::catchupFromTheGuide()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString guide = serveGuide(u"/catchup-guide.xml"_s, {{u"one.tv"_s, now - 3000, now - 600, u"Earlier"_s},
                                                              {u"one.tv"_s, now - 600, now + 600, u"Morning News"_s}});
    QString text = playlist({u"A|One|/a.ts"_s, u"A|Two|/b.ts"_s});
    text.replace(u"#EXTM3U\n"_s,
                 u"#EXTM3U url-tvg=\"%1\" catchup=\"append\" catchup-source=\"?utc={utc}&end={utcend}\"\n"_s.arg(guide));
    text.replace(u"group-title=\"A\",One"_s, u"tvg-id=\"one.tv\" group-title=\"A\",One"_s);
    activate(text);
    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(!player->guide().isEmpty(), 8000);

    press(Qt::Key_Menu);
    QTRY_VERIFY(guideView());
    press(Qt::Key_Left);
    QCOMPARE(guideView()->infoTitle(), u"Earlier"_s);
    m_server.clearRequests();
    press(Qt::Key_Select);
    QTRY_VERIFY(!guideView());
    QVERIFY(player->playingArchive());
    // The live stream may still fetch its bytes for a moment: the archive's requests are those
    // with a start.
    const auto archiveRequests = [this] {
        QList<LoopbackHttpServer::Request> out;
        for (const LoopbackHttpServer::Request &r : m_server.requests(u"/a.ts"_s)) {
            if (r.query.hasQueryItem(u"utc"_s))
                out << r;
        }
        return out;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!archiveRequests().isEmpty(), 8000);
    const LoopbackHttpServer::Request archive = archiveRequests().first();
    QCOMPARE(archive.query.queryItemValue(u"utc"_s), QString::number(now - 3000));
    QCOMPARE(archive.query.queryItemValue(u"end"_s), QString::number(now - 600));
    QTRY_VERIFY(player->archiveBar()->isVisible());
    QCOMPARE(player->archiveBar()->title(), u"Earlier"_s);
    QVERIFY(player->archiveBar()->timeText().endsWith(u"/ 00:40:00"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!player->loading(), 8000);
    if (!qEnvironmentVariableIsEmpty("TARVIX_SHOTS"))
        player->window()->grab().save(qEnvironmentVariable("TARVIX_SHOTS") + u"/live-catchup.png"_s);
    // An appended window seeks in the stream: the engine may ask again for other bytes, never
    // for another address.
    press(Qt::Key_Right);
    QTRY_VERIFY(player->archiveBar()->position() >= 30);
    for (const LoopbackHttpServer::Request &r : archiveRequests())
        QCOMPARE(r.query.toString(), archive.query.toString());

    // Back: live again, the address as the list gives it.
    m_server.clearRequests();
    press(Qt::Key_Escape);
    QVERIFY(!player->playingArchive());
    QCOMPARE(Navigator::instance().top(), player);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(u"/a.ts"_s).isEmpty(), 8000);
    QVERIFY(m_server.requests(u"/a.ts"_s).first().query.isEmpty());
    QTRY_VERIFY(!player->archiveBar()->isVisible());

    // The programme on now, from its start.
    press(Qt::Key_Menu);
    QTRY_VERIFY(guideView());
    QCOMPARE(guideView()->infoTitle(), u"Morning News"_s);
    press(Qt::Key_Select);
    QTRY_VERIFY(!guideView());
    auto *dialog = Navigator::instance().topOverlay() ? Navigator::instance().topOverlay()->findChild<DialogBox *>() : nullptr;
    QVERIFY(dialog);
    m_server.clearRequests();
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(player->playingArchive());
    QTRY_VERIFY_WITH_TIMEOUT(!archiveRequests().isEmpty(), 8000);
    QCOMPARE(archiveRequests().first().query.queryItemValue(u"utc"_s), QString::number(now - 600));
    press(Qt::Key_Escape);
    QVERIFY(!player->playingArchive());
}

// Digits pick a channel by number: tvg-chno where the list gives one, else the position in the
// whole list. The digits show large while typed; the switch comes 1.5 s after the last digit,
// or at once with Select; an unknown number says so and changes nothing.
void LiveTvTest::numberKeysPickChannels()
{
    QString text = playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s, u"B|B0|/c.ts"_s, u"B|B1|/d.ts"_s});
    text.replace(u"group-title=\"A\",A1"_s, u"tvg-chno=\"101\" group-title=\"A\",A1"_s);
    text.replace(u"group-title=\"B\",B0"_s, u"tvg-chno=\"007\" group-title=\"B\",B0"_s);
    activate(text);
    auto *player = openPlayer();
    QVERIFY(player);
    const auto at = [player] { return std::pair(player->position().menuIndex(), player->position().channelIndex()); };

    press(Qt::Key_7);
    QCOMPARE(player->typedNumber(), u"7"_s);
    QVERIFY(player->numberBox()->isVisible());
    QCOMPARE(player->numberBox()->text(), u"7"_s);
    QCOMPARE(at(), std::pair(1, 0));
    QTRY_COMPARE_WITH_TIMEOUT(at(), std::pair(2, 0), TvPlayerPage::numberWaitMs + 2000);
    QVERIFY(!player->numberBox()->isVisible());

    for (const int key : {Qt::Key_1, Qt::Key_0, Qt::Key_1})
        press(key);
    QCOMPARE(player->numberBox()->text(), u"101"_s);
    press(Qt::Key_Select);
    QCOMPARE(at(), std::pair(1, 0));
    QVERIFY(!Navigator::instance().topOverlay());   // Select switched, no menu

    // Without tvg-chno: the position in the whole list.
    press(Qt::Key_4);
    press(Qt::Key_Select);
    QCOMPARE(at(), std::pair(2, 1));
    press(Qt::Key_2);
    press(Qt::Key_Select);
    QCOMPARE(at(), std::pair(1, 1));

    press(Qt::Key_9);
    press(Qt::Key_9);
    press(Qt::Key_Select);
    QVERIFY(toastShown(u"No channel 99"_s));
    QCOMPARE(at(), std::pair(1, 1));
    QCOMPARE(player->typedNumber(), QString());
}

// A long Select on a channel row adds it to Favourites, which then stands first in the menu;
// Recent, after the groups, holds the channels played, most recent first. Both are kept by the
// channels' identity (tvg-id, else name) across a reload that moves and renames them, and a
// channel chosen there plays at its place in the list.
void LiveTvTest::favouritesAndRecentSurviveAReload()
{
    QString text = playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s, u"B|B1|/c.ts"_s});
    text.replace(u"group-title=\"B\",B1"_s, u"tvg-id=\"b1\" group-title=\"B\",B1"_s);
    m_server.setBody(u"/list.m3u"_s, text.toUtf8());
    activate(text, m_server.url(u"/list.m3u"_s).toString());
    auto *player = openPlayer();
    QVERIFY(player);
    press(Qt::Key_Down);
    QTRY_COMPARE(player->position().channelIndex(), 1);

    Menu *menu = openMenu();
    QVERIFY(menu);
    QTRY_COMPARE(focused(), menu->channelRow(1));
    QVERIFY(menu->groupRow(3)->accessibleName().startsWith(u"Recent"_s));
    press(Qt::Key_Left);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    QCOMPARE(focused(), menu->channelRow(0));
    TestSupport::hold(Qt::Key_Select, 700);
    QVERIFY(toastShown(u"Added to Favourites"_s));
    QVERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());

    menu = openMenu();
    QVERIFY(menu);
    QTRY_COMPARE(focused(), menu->channelRow(1));
    QVERIFY(menu->groupRow(1)->accessibleName().startsWith(u"Favourites"_s));
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    QCOMPARE(names(menu->state().channels()), QStringList{u"B1"_s});
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(names(menu->state().channels()), QStringList({u"A2"_s, u"A1"_s}));
    if (!qEnvironmentVariableIsEmpty("TARVIX_SHOTS"))
        menu->window()->grab().save(qEnvironmentVariable("TARVIX_SHOTS") + u"/live-recent.png"_s);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());

    // The list is reloaded with B1 renamed and moved to a new first group.
    QString newer = playlist({u"C|B1 HD|/c.ts"_s, u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s});
    newer.replace(u"group-title=\"C\",B1 HD"_s, u"tvg-id=\"b1\" group-title=\"C\",B1 HD"_s);
    ChannelListStore lists(store());
    QVERIFY(lists.storeNewVersion(newer, u"Undefined Group"_s));
    QVERIFY(lists.applyNewVersion(u"Undefined Group"_s));
    eventBus().fire(ChannelListsChangedEvent{});
    QTRY_COMPARE(player->menuNames().value(1), u"C"_s);

    menu = openMenu();
    QVERIFY(menu);
    QVERIFY(menu->groupRow(1)->accessibleName().startsWith(u"Favourites"_s));
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    QCOMPARE(names(menu->state().channels()), QStringList{u"B1 HD"_s});
    if (!qEnvironmentVariableIsEmpty("TARVIX_SHOTS"))
        menu->window()->grab().save(qEnvironmentVariable("TARVIX_SHOTS") + u"/live-favourites.png"_s);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(names(menu->state().channels()), QStringList({u"B1 HD"_s, u"A2"_s, u"A1"_s}));
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(player->position().menuIndex(), 2);
    QCOMPARE(player->position().channelIndex(), 0);
}

// Letters typed on a menu row go to the search field at its top, which lists the channels
// of all groups whose names match, case- and width-folded (full-width letters either side),
// Chinese by characters; no match says so; Select on a found channel plays it; Back from the
// field closes the menu.
void LiveTvTest::channelSearchByKeys()
{
    activate(playlist({u"A|One|/a.ts"_s, u"A|Two|/b.ts"_s, u"B|CCTV-5 Sport|/c.ts"_s, u"B|ＢＢＣ News|/d.ts"_s,
                       u"C|中央一台|/a.ts"_s, u"C|Sports Extra|/b.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    Menu *menu = openMenu();
    QVERIFY(menu);
    QTRY_COMPARE(focused(), menu->channelRow(0));
    QTest::keyClicks(focused(), u"c"_s);
    QCOMPARE(focused(), menu->searchField());
    QTest::keyClicks(focused(), u"c"_s);
    QCOMPARE(menu->searchField()->text(), u"cc"_s);

    const std::pair<QString, QStringList> cases[] = {
        {u"cctv"_s, {u"CCTV-5 Sport"_s}},
        {u"ＣＣＴＶ"_s, {u"CCTV-5 Sport"_s}},
        {u"bbc NEWS"_s, {u"ＢＢＣ News"_s}},
        {u"一台"_s, {u"中央一台"_s}},
        {u"sport"_s, {u"CCTV-5 Sport"_s, u"Sports Extra"_s}},
        {u"zzz"_s, {}},
    };
    for (const auto &[typed, found] : cases) {
        menu->searchField()->selectAll();
        // Typed one character at a time, as a keyboard (or an input method's commit) sends them.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, menu->searchField(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(names(menu->found()), found);
        QCOMPARE(menu->channelList()->count(), found.size());
        QCOMPARE(menu->noMatchLabel()->isVisible(), found.isEmpty());
    }
    QCOMPARE(menu->noMatchLabel()->text(), u"No channels found"_s);
    if (!qEnvironmentVariableIsEmpty("TARVIX_SHOTS"))
        menu->window()->grab().save(qEnvironmentVariable("TARVIX_SHOTS") + u"/live-search-none.png"_s);

    // Cleared, the column shows the selected group again.
    menu->searchField()->selectAll();
    QTest::keyClick(menu->searchField(), Qt::Key_Backspace);
    QVERIFY(menu->found().isEmpty());
    QVERIFY(!menu->noMatchLabel()->isVisible());
    QCOMPARE(menu->channelList()->count(), 2);
    QCOMPARE(menu->channelRow(0)->text(), u"One"_s);

    // Down from the field to the found channels; Select plays the second.
    QTest::keyClicks(menu->searchField(), u"sport"_s);
    press(Qt::Key_Down);
    QCOMPARE(focused(), menu->channelRow(0));
    press(Qt::Key_Down);
    QCOMPARE(focused(), menu->channelRow(1));
    // Left to the groups and Right back keep the search and its row.
    press(Qt::Key_Left);
    QCOMPARE(focused(), menu->groupRow(1));
    press(Qt::Key_Right);
    QCOMPARE(focused(), menu->channelRow(1));
    QCOMPARE(menu->found().size(), 2);
    if (!qEnvironmentVariableIsEmpty("TARVIX_SHOTS"))
        menu->window()->grab().save(qEnvironmentVariable("TARVIX_SHOTS") + u"/live-search.png"_s);
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(player->position().menuIndex(), 3);
    QCOMPARE(player->position().channelIndex(), 1);
    QTRY_COMPARE(player->nameBox()->name(), u"Sports Extra"_s);

    // Back from the field closes the menu.
    menu = openMenu();
    QVERIFY(menu);
    QTRY_COMPARE(focused(), menu->channelRow(1));
    QTest::keyClicks(focused(), u"x"_s);
    QCOMPARE(focused(), menu->searchField());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(player->position().channelIndex(), 1);
}

// A long Select in the open menu shows Favourites there at once with the focus kept on the
// channel; a channel chosen then plays where the menu shows it; removing the last favourite
// takes the group away with the focus on the channel in its own group.
void LiveTvTest::favouriteShowsAtOnce()
{
    activate(playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s, u"B|B1|/c.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    Menu *menu = openMenu();
    QVERIFY(menu);
    QTRY_COMPARE(focused(), menu->channelRow(0));
    press(Qt::Key_Down);
    TestSupport::hold(Qt::Key_Select, 700);
    QVERIFY(toastShown(u"Added to Favourites"_s));
    QVERIFY(menu->groupRow(1)->accessibleName().startsWith(u"Favourites"_s));
    QCOMPARE(menu->state().menuIndex(), 2);
    QCOMPARE(focused(), menu->channelRow(1));
    QVERIFY(menu->channelRow(0)->playing());
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(player->position().menuIndex(), 1);
    QCOMPARE(player->position().channelIndex(), 1);

    // In Favourites, removing its only channel: the group goes, the focus is on A2 in A.
    menu = openMenu();
    QVERIFY(menu);
    QTRY_COMPARE(focused(), menu->channelRow(1));
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    QCOMPARE(menu->state().menuIndex(), 1);
    QCOMPARE(focused(), menu->channelRow(0));
    TestSupport::hold(Qt::Key_Select, 700);
    QVERIFY(toastShown(u"Removed from Favourites"_s));
    QVERIFY(menu->groupRow(1)->accessibleName().startsWith(u"A"_s));
    QCOMPARE(menu->state().menuIndex(), 1);
    QCOMPARE(menu->state().channelIndex(), 1);
    QCOMPARE(focused(), menu->channelRow(1));
    QVERIFY(menu->channelRow(1)->playing());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
}

void LiveTvTest::logosOrInitials()
{
    // Noise pictures of about 10 kB each, against a disk cache of 24 kB.
    activate(ScreenSteps::logoPlaylist(m_server));
    QTemporaryDir disk;
    constexpr qint64 limit = 24 * 1024;
    ImageCache::instance().clear();
    ImageCache::instance().setDiskCache(disk.path(), limit);

    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY(player->nameBox()->hasLogoSlot());
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    auto *menu = Navigator::instance().topOverlay()->findChild<Menu *>();
    QVERIFY(menu);
    for (int i = 0; i < 5; ++i)
        QTRY_VERIFY(menu->channelRow(i)->logoShown());
    // A logo that is not there, and a channel without one: initials.
    QTRY_VERIFY(!m_server.requests(u"/logos/gone.png"_s).isEmpty());
    QVERIFY(menu->channelRow(5)->hasLogoSlot());
    QVERIFY(!menu->channelRow(5)->logoShown());
    QVERIFY(menu->channelRow(6)->hasLogoSlot() && !menu->channelRow(6)->logoShown());
    QCOMPARE(MenuRow::initialsOf(u"Broken Logo"_s), u"BL"_s);
    QCOMPARE(MenuRow::initialsOf(u"中央一台"_s), u"中"_s);
    QCOMPARE(MenuRow::initialsOf(u"cctv-1 HD"_s), u"C1"_s);

    // The disk keeps no more than its limit.
    QTRY_VERIFY(ImageCache::instance().diskBytes() > 0);
    qint64 onDisk = 0;
    for (const QFileInfo &f : QDir(disk.path()).entryInfoList(QDir::Files))
        onDisk += f.size();
    QVERIFY2(onDisk <= limit, qPrintable(QString::number(onDisk)));
    // The logos kept there come back without asking the server again.
    press(Qt::Key_Escape);
    ImageCache::instance().clear();
    const auto asked = [this] {
        qsizetype n = 0;
        for (int i = 0; i < 5; ++i)
            n += m_server.requests(u"/logos/%1.png"_s.arg(i)).size();
        return n;
    };
    const qsizetype before = asked();
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    menu = Navigator::instance().topOverlay()->findChild<Menu *>();
    QVERIFY(menu);
    for (int i = 0; i < 5; ++i)
        QTRY_VERIFY(menu->channelRow(i)->logoShown());
    QVERIFY(asked() - before < 5);
    press(Qt::Key_Escape);
    ImageCache::instance().setDiskCache({}, 0);
}

void LiveTvTest::addressSwitchingAndFallback()
{
    activate(playlist({u"A|Three|/missing1.ts"_s, u"A|Three|/missing2.ts"_s, u"A|Three|/a.ts"_s,
                       u"A|One|/b.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    // Both dead addresses fall over to the third, which plays.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/a.ts"_s).size() > 0, 8000);
    QCOMPARE(player->position().addressIndex(), 2);
    QCOMPARE(requestedPaths().indexOf(u"/missing1.ts"_s) < requestedPaths().indexOf(u"/missing2.ts"_s), true);
    QTRY_VERIFY_WITH_TIMEOUT(!player->loading(), 5000);

    press(Qt::Key_Right);
    QCOMPARE(player->position().addressIndex(), 0);
    QVERIFY(toastShown(u"SwitchLine 1/3"_s));
    press(Qt::Key_Left);
    QCOMPARE(player->position().addressIndex(), 2);
    QVERIFY(toastShown(u"SwitchLine 3/3"_s));

    press(Qt::Key_Down);   // another channel starts at its first address
    QCOMPARE(player->position().addressIndex(), 0);
    press(Qt::Key_Right);
    QVERIFY(toastShown(u"SwitchLine 1/1"_s));
    QCOMPARE(player->position().addressIndex(), 0);

    // The last address failing opens nothing more.
    activate(playlist({u"A|Dead|/missing3.ts"_s}));
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    m_server.clearRequests();
    player = openPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/missing3.ts"_s).size() > 0, 5000);
    QTest::qWait(500);   // the failure is back by then; nothing more may open
    QCOMPARE(player->position().addressIndex(), 0);
    QVERIFY(player->loading());
}

void LiveTvTest::holdingDownChangesOnce()
{
    activate(playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s, u"A|A3|/c.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    TestSupport::hold(Qt::Key_Down, 600);
    QCOMPARE(player->position().channelIndex(), 1);
}

// The server's list changed: the reload dialog offers it; Yes plays the new list's first
// channel and forgets the old position; the new text becomes the stored text.
void LiveTvTest::reloadOfferedWhenServerTextChanges()
{
    const QString oldText = playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s});
    const QString newText = playlist({u"N|N1|/c.ts"_s, u"N|N2|/d.ts"_s});
    activate(oldText, m_server.url(u"/list.m3u"_s).toString());
    store().setInteger(StoreKeys::playingChannelIndex, 1);
    m_server.setBody(u"/list.m3u"_s, newText.toUtf8());
    auto *player = openPlayer();
    QVERIFY(player);
    QCOMPARE(player->position().channelIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(Navigator::instance().topOverlay(), 5000);
    auto *box = Navigator::instance().topOverlay()->findChild<DialogBox *>();
    QVERIFY(box);
    QVERIFY(box->message().startsWith(u"Detected that the current live streaming source has been updated"_s));
    QCOMPARE(focused(), box->buttons().at(0));
    QCOMPARE(box->buttons().at(0)->text(), u"Yes"_s);
    press(Qt::Key_Select);
    QTRY_COMPARE_WITH_TIMEOUT(player->menuNames(), (QStringList{u"SwitchLine"_s, u"N"_s}), 3000);
    QCOMPARE(player->position().channelIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/c.ts"_s).size() > 0, 5000);
    QCOMPARE(store().sealedText(StoreKeys::content), newText);
    QVERIFY(!store().integer(StoreKeys::playingChannelIndex));
    QVERIFY(!store().contains(SettingsStore::storedKey(StoreKeys::newChannelLists)));
    QCOMPARE(focused(), player);
}

// The menu opens on the playing channel; Left, Down, Right, Down and Select choose another
// group's second channel, which the player then plays.
void LiveTvTest::menuKeysChooseAChannel()
{
    QStringList entries;
    for (int i = 0; i < 25; ++i)
        entries << u"A|A%1|/a.ts"_s.arg(i);
    entries << u"B|B0|/b.ts"_s << u"B|B1|/c.ts"_s;
    activate(playlist(entries));
    store().setInteger(StoreKeys::playingChannelIndex, 20);
    auto *player = openPlayer();
    QVERIFY(player);
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    auto *menu = Navigator::instance().topOverlay()->findChild<Menu *>();
    QVERIFY(menu);
    QTRY_COMPARE(focused(), menu->channelRow(20));
    QVERIFY(menu->channelRow(20)->playing());
    QCOMPARE(menu->channelRow(20)->look(), MenuRow::Look::Selected);
    // The focused row is drawn in the blue of every other focused control.
    QCOMPARE(menu->channelRow(20)->grab().toImage().pixelColor(1, 1), Theme::focusBlue);
    QCOMPARE(menu->groupRow(1)->look(), MenuRow::Look::SelectedElsewhere);
    QCOMPARE(menu->channelRow(20)->accessibleName(), u"A20, playing, selected"_s);
    QCOMPARE(TestSupport::unnamedFocusables(menu), QStringList());
    QCOMPARE(TestSupport::unnamedFocusables(player), QStringList());

    press(Qt::Key_Left);
    QCOMPARE(focused(), menu->groupRow(1));
    QCOMPARE(menu->groupRow(1)->look(), MenuRow::Look::Selected);
    press(Qt::Key_Down);
    QCOMPARE(focused(), menu->groupRow(2));
    QCOMPARE(menu->channelList()->count(), 2);
    QVERIFY(!menu->channelRow(0)->playing());
    press(Qt::Key_Right);
    QCOMPARE(focused(), menu->channelRow(0));
    press(Qt::Key_Down);
    press(Qt::Key_Down);   // stops at the last row
    QCOMPARE(focused(), menu->channelRow(1));
    TestSupport::hold(Qt::Key_Select, 700);   // a long press keeps the menu (it marks a favourite)
    QVERIFY(Navigator::instance().topOverlay());
    // The choice reaches the player before the key press returns, with no event loop between.
    QTest::keyClick(focused(), Qt::Key_Select);
    QVERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(player->position().menuIndex(), 2);
    QCOMPARE(player->position().channelIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/c.ts"_s).size() > 0, 5000);
    QCOMPARE(focused(), player);

    // Escape closes the menu without a choice.
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(Navigator::instance().top(), player);

    // The title bar stays usable above the menu; leaving the player takes the menu along.
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    QTest::mouseClick(player->titleBar()->firstButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    QVERIFY(!Navigator::instance().topOverlay());
}

// The menu's sources row opens the sources screen above it; activating a list there closes
// that screen and the menu, and the player plays the new list's first channel.
void LiveTvTest::menuSourcesRoadReloadsThePlayer()
{
    activate(playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s}));
    m_server.setBody(u"/other.m3u"_s, playlist({u"O|O1|/d.ts"_s}).toUtf8());
    ChannelListStore(store()).saveSources({{u"Other"_s, m_server.url(u"/other.m3u"_s).toString(), u"url"_s}});
    auto *player = openPlayer();
    QVERIFY(player);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    auto *menu = Navigator::instance().topOverlay()->findChild<Menu *>();
    QTRY_COMPARE(focused(), menu->channelRow(1));
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    QCOMPARE(focused(), menu->groupRow(0));
    QVERIFY(!menu->channelList()->isVisible());
    press(Qt::Key_Right);   // nothing to the right of the sources row
    QCOMPARE(focused(), menu->groupRow(0));
    press(Qt::Key_Select);
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QVERIFY(sources);
    QTRY_COMPARE(sources->sources().size(), 1);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().top(), player, 5000);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QTRY_COMPARE_WITH_TIMEOUT(player->menuNames(), (QStringList{u"SwitchLine"_s, u"O"_s}), 3000);
    QCOMPARE(player->position().channelIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(u"/d.ts"_s).size() > 0, 5000);
}

// A stored list that cannot be unsealed: toast "error", black screen without title bar;
// Escape still leads back home.
void LiveTvTest::unreadableListLeavesABlackScreen()
{
    store().setText(StoreKeys::channelLists, u"not sealed"_s);
    store().setInteger(StoreKeys::tvState, 1);
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    home->tvTile()->setFocus();
    press(Qt::Key_Select);
    auto *player = qobject_cast<TvPlayerPage *>(Navigator::instance().top());
    QVERIFY(player);
    QVERIFY(toastShown(u"error"_s));
    QTest::qWait(200);
    QVERIFY(!player->ready());
    QVERIFY(!player->titleBar()->isVisible());
    press(Qt::Key_Down);   // nothing to step through
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), home);
}

// The player's full-screen button hides its title bar; Escape leaves full screen and the bar
// returns; the close button leaves only the player.
void LiveTvTest::fullScreenFromTheTitleBar()
{
    activate(playlist({u"A|A1|/a.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    QVERIFY(player->titleBar()->isVisible());
    player->titleBar()->maximiseButton()->click();
    QTRY_VERIFY(m_root->isFullScreen());
    QVERIFY(TitleBarStateModel::instance().isFullScreen());
    QTRY_VERIFY(!player->titleBar()->isVisible());
    player->setFocus();
    press(Qt::Key_Escape);
    QTRY_VERIFY(!m_root->isFullScreen());
    QVERIFY(!TitleBarStateModel::instance().isFullScreen());
    QTRY_VERIFY(player->titleBar()->isVisible());
    QCOMPARE(Navigator::instance().top(), player);
    player->titleBar()->closeButton()->click();
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    QVERIFY(m_root->isVisible());
}

// Full screen chosen with the keys on the title bar's button hides the focused button; the
// focus goes to the player, whose keys keep working; Escape leaves full screen first, then
// the player.
void LiveTvTest::fullScreenByKeysKeepsTheRemoteWorking()
{
    activate(playlist({u"A|A1|/a.ts"_s, u"A|A2|/b.ts"_s}));
    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY(player->titleBar()->isVisible());
    player->titleBar()->maximiseButton()->setFocus();
    press(Qt::Key_Select);
    QTRY_VERIFY(m_root->isFullScreen());
    QTRY_VERIFY(!player->titleBar()->isVisible());
    QCOMPARE(focused(), player);
    press(Qt::Key_Down);
    QCOMPARE(player->position().channelIndex(), 1);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!m_root->isFullScreen());
    QCOMPARE(Navigator::instance().top(), player);
    QTRY_VERIFY(player->titleBar()->isVisible());
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
}

// Holding Select for over a second on a source row opens its menu once and nothing else:
// the menu stays, the list is not activated.
void LiveTvTest::longSelectOnASourceKeepsItsMenu()
{
    m_server.setBody(u"/list.m3u"_s, playlist({u"A|A1|/a.ts"_s}).toUtf8());
    ChannelListStore(store()).saveSources({{u"S"_s, m_server.url(u"/list.m3u"_s).toString(), u"url"_s}});
    Navigator::instance().push(new TvSettingPage);
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(sources->sources().size(), 1);
    press(Qt::Key_Down);
    TestSupport::hold(Qt::Key_Select, 1200);
    QTest::qWait(300);
    auto *overlay = Navigator::instance().topOverlay();
    QVERIFY(overlay);
    auto *box = overlay->findChild<DialogBox *>();
    QVERIFY(box);
    QCOMPARE(focused(), box->buttons().at(0));
    QCOMPARE(Navigator::instance().top(), sources);
    QVERIFY(m_server.requests(u"/list.m3u"_s).isEmpty());
    QVERIFY(!store().contains(SettingsStore::storedKey(StoreKeys::channelLists)));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(focused()->objectName(), u"sourceRow"_s);
}

// Back works from a text field, with or without text in it.
void LiveTvTest::escapeLeavesFromTextFields()
{
    Navigator::instance().push(new TvSettingPage);
    auto *sources = qobject_cast<TvSettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(focused(), sources->addButton());
    press(Qt::Key_Select);
    auto *add = qobject_cast<ChannelListAddPage *>(Navigator::instance().top());
    QVERIFY(add);
    QCOMPARE(focused(), add->nameRow()->field());
    QTest::keyClicks(focused(), u"typed"_s);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), sources);
    QVERIFY(sources->sources().isEmpty());
}

// TV with the player remembered but no stored list: the "error" toast, not only black.
void LiveTvTest::noStoredListShowsError()
{
    store().setInteger(StoreKeys::tvState, 1);
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    home->tvTile()->setFocus();
    press(Qt::Key_Select);
    auto *player = qobject_cast<TvPlayerPage *>(Navigator::instance().top());
    QVERIFY(player);
    QTRY_VERIFY(toastShown(u"error"_s));
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), home);
}

// Every dialog button looks clearly different with the focus than without it: most of its
// pixels change, not a thin ring that vanishes against the white box.
void LiveTvTest::dialogButtonsShowTheirFocus()
{
    auto *box = DialogBox::show(150, u"Reload?"_s, {{u"Yes"_s, Theme::red, {}}, {u"No"_s, Theme::grey, {}}}, 0);
    QTRY_COMPARE(focused(), box->buttons().at(0));
    for (auto *button : box->buttons()) {
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        const QImage withFocus = button->grab().toImage();
        box->buttons().at(button == box->buttons().at(0) ? 1 : 0)->setFocus();
        QTRY_VERIFY(!button->hasFocus());
        const QImage without = button->grab().toImage();
        qsizetype changed = 0;
        for (int y = 0; y < without.height(); ++y) {
            for (int x = 0; x < without.width(); ++x)
                changed += without.pixel(x, y) != withFocus.pixel(x, y) ? 1 : 0;
        }
        QVERIFY2(changed * 2 > qsizetype(without.width()) * without.height(), qPrintable(button->text()));
    }
}

// The first video view does not make the system replace the main window (no flash, no lost
// keyboard focus).
void LiveTvTest::firstPlayerKeepsTheWindow()
{
    activate(playlist({u"A|A1|/a.ts"_s}));
    const WId before = m_root->winId();
    auto *player = openPlayer();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->ready(), 5000);
    QCOMPARE(m_root->winId(), before);
    QCOMPARE(focused(), player);
}

TARVIX_TEST_MAIN(LiveTvTest)
#include "test_live_tv.moc"
