#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "app/SingleInstance.h"
#include "controls/AppAboutDialog.h"
#include "controls/DialogBox.h"
#include "controls/EnsureVisible.h"
#include "controls/FocusButton.h"
#include "controls/FocusKeyboardListener.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/Page.h"
#include "controls/ScrollColumn.h"
#include "controls/SelectHoldGuard.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "files/FolderCard.h"
#include "files/LibrarySettingPage.h"
#include "files/Screens.h"
#include "core/SourceStore.h"
#include "controls/RenamePage.h"
#include "setting/SettingCell.h"
#include "setting/SettingsPage.h"
#include "state/TitleBarStateModel.h"
#include "support/TestSupport.h"
#include "support/UrlCatcher.h"
#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"
#include "controls/Icons.h"
#include "tool/Language.h"
#include "tool/StoreKeys.h"
#include "controls/Toast.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include "support/WiringWarnings.h"

#include <atomic>

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

namespace {

// Counts the presses of one key that the window system hands to the application's windows.
class ServerKeyCounter final : public QObject {
public:
    explicit ServerKeyCounter(int key)
        : m_key(key)
    {
        qApp->installEventFilter(this);
    }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType()
            && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++presses;
        return false;
    }

private:
    int m_key;
};

// A busy machine beside the test: a thread spinning on another core, or a timer that takes
// the UI thread for 25 ms at every turn of the event loop.
class BusyLoad final {
public:
    explicit BusyLoad(bool spinningThread)
    {
        if (spinningThread) {
            m_thread.reset(QThread::create([this] {
                while (!m_stop.load())
                    ;
            }));
            m_thread->start();
        } else {
            QObject::connect(&m_hog, &QTimer::timeout, [] { QThread::msleep(25); });
            m_hog.start(0);
        }
    }
    ~BusyLoad()
    {
        m_hog.stop();
        m_stop = true;
        if (m_thread)
            m_thread->wait();
    }

private:
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QThread> m_thread;
    QTimer m_hog;
};

// Holds a key through the X server (its own auto-repeat, as a remote's key arrives) on the
// window for ms; true once the key is up again.
bool holdOnServer(QWidget *window, const QString &keysym, int ms)
{
    QProcess xdotool;
    xdotool.start(u"sh"_s, {u"-c"_s, u"xdotool windowfocus --sync \"$1\" && xdotool keydown \"$2\"; sleep \"$3\"; xdotool keyup \"$2\""_s,
                            u"sh"_s, QString::number(window->winId()), keysym, QString::number(ms / 1000.0)});
    return QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, ms + 10000)
        && xdotool.exitCode() == 0;
}

// An environment of its own for a started Tarvix: home, data and runtime folders.
QProcessEnvironment isolatedEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *dir : {"home", "run"})
        QDir().mkpath(root + u'/' + QLatin1String(dir));
    QFile::setPermissions(root + u"/run"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(u"HOME"_s, root + u"/home"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, root + u"/run"_s);
    env.remove(u"XDG_DATA_HOME"_s);
    env.remove(u"XDG_CONFIG_HOME"_s);
    env.remove(u"XDG_CACHE_HOME"_s);
    // Checked for updates just now: the started program calls no backend.
    const QString data = root + u"/home/.local/share/Tarvix"_s;
    QDir().mkpath(data);
    SettingsStore(data + u"/settings.sqlite"_s).setInteger(StoreKeys::check, QDateTime::currentSecsSinceEpoch());
    return env;
}

// Whether a process shows a window on the display.
bool showsWindow(const QProcess &process, const QString &display = {})
{
    QProcess search;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        search.setProcessEnvironment(env);
    }
    search.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(process.processId())});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

// A plain page that counts how often it is shown again after a page above it closed; as a
// screen it closes with a text.
class ReshownCounter final : public Page {
public:
    using ScreenResult = QString;
    int reshown = 0;
    void _reshown() override { ++reshown; }
};

} // namespace

namespace Screen {
// A screen of the tests only: its page closes with a text.
struct Counter {
    using Argument = NoArgument;
    using Result = QString;
};
} // namespace Screen

namespace {

} // namespace

// The window, home screen, title bar, settings page and remote keys, driven as a user does.
class ShellTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowOpensAtMinimumSize();
    void homeTilesByArrowKeys();
    void settingsAndAboutByKeys();
    void videoDrawingChosenByKeys();
    void privacyAddressByRegion();
    void pinTwiceRestoresStacking();
    void maximiseThenDoubleClick();
    void closeOnHomeClosesWindow();
    void chineseTexts();
    void longAndShortSelectOnARow();
    void focusedRowScrollsToCentre();
    void toastsDoNotDismissEachOther();
    void heldSelectActsOnce_data();
    void heldSelectActsOnce();
    void heldSelectStaysWithItsControl();
    void backReturnsTheFocus();
    void resultTravelsDownAChainOfPops();
    void hoverIsDrawnUnlikeFocus();
    void focusedFieldShowsARing();
    void secondStartEndsAndADeadOneIsReplaced();
    void laterStartBringsTheWindowToFront();
    void anotherDisplayRunsItsOwn();
    void laterStartHandsItsFileOver();

private:
    LibrarySettingPage *openMoviesSources(const QList<NetworkFolder> &sources);
    std::unique_ptr<MyApp> m_root;
};

void ShellTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    // Held keys must repeat as on a desktop.
    if (!QStandardPaths::findExecutable(u"xset"_s).isEmpty())
        QProcess::execute(u"xset"_s, {u"r"_s, u"on"_s});
}

void ShellTest::init()
{
    Language::setChinese(false);
    TestSupport::removeStore();
    m_root = TestSupport::startRoot();
}

LibrarySettingPage *ShellTest::openMoviesSources(const QList<NetworkFolder> &sources)
{
    SourceStore(*Global::instance().pref).saveSources(SourceStore::Area::Movie, sources);
    Navigator::instance().open<Screen::MoviesSources>();
    auto *movies = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
    if (movies && !QTest::qWaitFor([&] { return movies->sources().size() == sources.size(); }))
        return nullptr;
    return movies;
}

void ShellTest::cleanup()
{
    m_root.reset();
    Language::setChinese(false);
}

void ShellTest::windowOpensAtMinimumSize()
{
    QCOMPARE(m_root->size(), QSize(1280, 764));
    QCOMPARE(m_root->minimumSize(), QSize(1280, 764));
    QVERIFY(m_root->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_root->windowTitle(), u"Tarvix"_s);
    QCOMPARE(Global::instance().screenWidth, 1280.0);
}

void ShellTest::homeTilesByArrowKeys()
{
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    QVERIFY(home);
    QCOMPARE(focused(), home->tvTile());
    press(Qt::Key_Right);
    QCOMPARE(focused(), home->moviesTile());
    press(Qt::Key_Right);
    QCOMPARE(focused(), home->musicTile());
    press(Qt::Key_Right);
    QCOMPARE(focused(), home->musicTile());
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    QCOMPARE(focused(), home->tvTile());
    press(Qt::Key_Up);
    QVERIFY(qobject_cast<TitleBar *>(focused()->parentWidget()));
    press(Qt::Key_Down);
    QVERIFY(qobject_cast<HomeTile *>(focused()));
}

void ShellTest::settingsAndAboutByKeys()
{
    QCOMPARE(TestSupport::unnamedFocusables(Navigator::instance().top()), QStringList());
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    home->findChild<IconButton *>(u"settingsButton"_s)->setFocus();
    press(Qt::Key_Select);
    auto *settings = qobject_cast<SettingsPage *>(Navigator::instance().top());
    QVERIFY(settings);
    QVERIFY(!home->isVisible());
    QVERIFY(settings->isVisible());
    QCOMPARE(settings->geometry(), m_root->host()->rect());
    QCOMPARE(settings->findChild<TitleBar *>()->title(), u"Settings"_s);
    QCOMPARE(focused()->objectName(), u"videoDrawingRow"_s);
    QCOMPARE(TestSupport::unnamedFocusables(settings), QStringList());
    for (const QString &row : {u"skipIntroRow"_s, u"skipRecapRow"_s, u"skipCreditsRow"_s, u"privacyRow"_s}) {
        press(Qt::Key_Down);
        QCOMPARE(focused()->objectName(), row);
    }
    press(Qt::Key_Down);
    QCOMPARE(focused()->objectName(), u"aboutRow"_s);
    press(Qt::Key_Return);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    auto *about = Navigator::instance().topOverlay()->findChild<AppAboutDialog *>();
    QVERIFY(about);
    QCOMPARE(about->versionText(), u"v"_s + BuildSettings::instance().versionName);
    QVERIFY(about->isVisible());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(focused()->objectName(), u"aboutRow"_s);

    // A click outside the box closes it too.
    press(Qt::Key_Select);
    QTRY_VERIFY(Navigator::instance().topOverlay());
    QTest::mouseClick(Navigator::instance().topOverlay(), Qt::LeftButton, {}, QPoint(5, 300));
    QTRY_VERIFY(!Navigator::instance().topOverlay());

    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), home);
}

void ShellTest::privacyAddressByRegion()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    auto &b = BuildSettings::instance();
    const QString saved = b.homePage;
    b.homePage = u"https://home.example"_s;
    for (bool chinese : {true, false}) {
        Language::setChinese(chinese);
        Navigator::instance().push(new SettingsPage);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Select);
        Navigator::instance().pop();
    }
    QDesktopServices::unsetUrlHandler(u"https"_s);
    b.homePage = saved;
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(u"https://home.example/privacy-cn.html"_s),
                                         QUrl(u"https://home.example/privacy-en.html"_s)}));
}

void ShellTest::pinTwiceRestoresStacking()
{
    auto *bar = Navigator::instance().top()->findChild<TitleBar *>();
    auto &model = TitleBarStateModel::instance();
    bar->pinButton()->click();
    QVERIFY(model.isAlwaysOntop());
    QCOMPARE(bar->pinButton()->glyph(), Icons::lock);
    QVERIFY(m_root->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    bar->pinButton()->click();
    QVERIFY(!model.isAlwaysOntop());
    QCOMPARE(bar->pinButton()->glyph(), Icons::lockOpen);
    QVERIFY(!(m_root->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
}

// The double click restores the window without touching the flag; the button asks the
// window for its real state, so its next press maximises again.
void ShellTest::maximiseThenDoubleClick()
{
    auto *bar = Navigator::instance().top()->findChild<TitleBar *>();
    auto &model = TitleBarStateModel::instance();
    bar->maximiseButton()->click();
    QTRY_VERIFY(m_root->isMaximized());
    QVERIFY(model.isMaxMized());
    QCOMPARE(bar->maximiseButton()->glyph(), Icons::restore);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3, bar->height() / 2));
    QTRY_VERIFY(!m_root->isMaximized());
    QCOMPARE(bar->maximiseButton()->glyph(), Icons::restore);
    bar->maximiseButton()->click();
    QTRY_VERIFY(m_root->isMaximized());
    QVERIFY(model.isMaxMized());
    bar->maximiseButton()->click();
    QTRY_VERIFY(!m_root->isMaximized());
    QVERIFY(!model.isMaxMized());
    QCOMPARE(bar->maximiseButton()->glyph(), Icons::maximize);
}

void ShellTest::closeOnHomeClosesWindow()
{
    auto *bar = Navigator::instance().top()->findChild<TitleBar *>();
    bar->closeButton()->setFocus();
    press(Qt::Key_Select);
    QTRY_VERIFY(!m_root->isVisible());
}

void ShellTest::chineseTexts()
{
    m_root.reset();
    Language::setChinese(true);
    QCOMPARE(Global::instance().countryCode, std::optional<QString>(u"CN"_s));
    m_root = TestSupport::startRoot();
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    QCOMPARE(home->tvTile()->label(), u"电视"_s);
    QCOMPARE(home->moviesTile()->label(), u"影院"_s);
    QCOMPARE(home->musicTile()->label(), u"音乐"_s);
    Navigator::instance().pushSettings();
    auto *settings = Navigator::instance().top();
    QCOMPARE(settings->findChild<TitleBar *>()->title(), u"设置"_s);
    QStringList rows;
    for (auto *cell : settings->findChildren<SettingCell *>())
        rows << cell->title();
    QCOMPARE(rows, (QStringList{u"视频绘制方式"_s, u"跳过片头"_s, u"跳过前情回顾"_s, u"跳过片尾"_s, u"隐私"_s, u"关于"_s}));
    Language::setChinese(false);
    QVERIFY(!Global::instance().countryCode);
}

void ShellTest::longAndShortSelectOnARow()
{
    auto *page = Navigator::instance().top();
    auto *row = new FocusButton(page);
    row->setGeometry(10, 100, 100, 30);
    row->show();
    int shorts = 0, longs = 0, clicks = 0;
    connect(row, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
    new FocusKeyboardListener(
        row,
        [&shorts](int key) {
            if (!FocusButton::isActivateKey(key))
                return false;
            ++shorts;
            return true;
        },
        [&longs](int) {
            ++longs;
            return true;
        });
    row->setFocus();
    press(Qt::Key_Select);
    QCOMPARE(shorts, 1);
    TestSupport::hold(Qt::Key_Select, 700);
    QCOMPARE(longs, 1);
    QCOMPARE(shorts, 1);
    QCOMPARE(clicks, 0);
    delete row;
}

void ShellTest::focusedRowScrollsToCentre()
{
    auto *page = Navigator::instance().top();
    auto *column = new ScrollColumn(page);
    column->setGeometry(0, 0, 300, 400);
    QList<FocusButton *> rows;
    for (int i = 0; i < 30; ++i) {
        auto *r = new FocusButton(column->content());
        r->setFixedHeight(40);
        new EnsureVisible(r);
        column->column()->addWidget(r);
        rows << r;
    }
    column->show();
    QTRY_VERIFY(rows.last()->y() > 400);   // laid out
    rows.at(9)->setFocus();
    const auto centre = [&] { return rows.at(9)->mapTo(column->viewport(), QPoint(0, 20)).y(); };
    QTRY_VERIFY2(qAbs(centre() - 200) <= 2, qPrintable(QString::number(centre())));
    delete column;
}

void ShellTest::toastsDoNotDismissEachOther()
{
    Toast::show(u"first"_s);
    Toast::show(u"second"_s);
    QCOMPARE(Toast::visibleTexts(), (QStringList{u"first"_s, u"second"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().isEmpty(), Toast::shownMs + 3 * Toast::fadeMs + 1000);
}

void ShellTest::heldSelectActsOnce_data()
{
    QTest::addColumn<bool>("onTile");
    QTest::addColumn<QString>("keysym");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("spinningThread");
    QTest::addRow("Add Media, Return, spinning thread") << false << u"Return"_s << int(Qt::Key_Return) << true;
    QTest::addRow("Add Media, keypad Enter, busy UI thread") << false << u"KP_Enter"_s << int(Qt::Key_Enter) << false;
    QTest::addRow("source tile, keypad Enter, spinning thread") << true << u"KP_Enter"_s << int(Qt::Key_Enter) << true;
    QTest::addRow("source tile, Return, busy UI thread") << true << u"Return"_s << int(Qt::Key_Return) << false;
}

// A hold of Select with the X server's own auto-repeat acts once: "Add Media" (no long press)
// opens its dialog on the release and nothing more; a source tile opens its Rename/Delete box
// and nothing else, though the box takes the focus while the key is still held. A short press
// still acts.
void ShellTest::heldSelectActsOnce()
{
    QFETCH(bool, onTile);
    QFETCH(QString, keysym);
    QFETCH(int, key);
    QFETCH(bool, spinningThread);
    QTemporaryDir folder;
    const NetworkFolder lib{.name = u"Lib"_s, .path = folder.path(), .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    auto *movies = openMoviesSources({lib});
    QVERIFY(movies);
    QCOMPARE(movies->sources().size(), 1);
    if (onTile) {
        movies->list()->setCurrentIndex(0);
        QTRY_COMPARE(focused(), movies->list()->cellAt(0));
    } else {
        movies->addButton()->setFocus();
        QTRY_COMPARE(focused(), movies->addButton());
    }
    const int depth = Navigator::instance().depth();

    ServerKeyCounter presses(key);
    {
        BusyLoad load(spinningThread);
        QVERIFY(holdOnServer(m_root.get(), keysym, 1500));
    }
    QVERIFY2(presses.presses > 5, "the X server did not repeat the held key (xset r on)");
    // A late release would act within this bound; nothing may.
    QTest::qWait(SelectHoldGuard::pairWaitMs + 300);

    QCOMPARE(Navigator::instance().top(), movies);
    QCOMPARE(Navigator::instance().depth(), depth);
    int shownOverlays = 0;
    for (auto *o : m_root->findChildren<Overlay *>())
        shownOverlays += o->isVisible() ? 1 : 0;
    QCOMPARE(shownOverlays, 1);
    auto *box = Navigator::instance().topOverlay()->findChild<DialogBox *>();
    QVERIFY(box);
    QCOMPARE(box->buttons().first()->text(), onTile ? u"Rename"_s : u"Webdav"_s);
    QCOMPARE(focused(), box->buttons().first());
    QCOMPARE(Toast::visibleTexts(), QStringList());
    QVERIFY(!SourceStore(*Global::instance().pref).current(SourceStore::Area::Movie));

    // A short press through the X server still acts, once.
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    movies->addButton()->setFocus();
    QVERIFY(holdOnServer(m_root.get(), keysym, 0));
    QTRY_VERIFY(Navigator::instance().topOverlay());
    QCOMPARE(Navigator::instance().topOverlay()->findChild<DialogBox *>()->buttons().first()->text(), u"Webdav"_s);
    QCOMPARE(Navigator::instance().top(), movies);
}

// A hold belongs to the control it began on: when a timer moves the focus to a source tile
// while the X server still repeats the key, the tile gets none of the hold (its repeats would
// make a long press) and "Add Media", which lost the focus, acts on nothing either.
void ShellTest::heldSelectStaysWithItsControl()
{
    QTemporaryDir folder;
    const NetworkFolder lib{.name = u"Lib"_s, .path = folder.path(), .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    auto *movies = openMoviesSources({lib});
    QVERIFY(movies);
    movies->addButton()->setFocus();
    QTRY_COMPARE(focused(), movies->addButton());
    const int depth = Navigator::instance().depth();

    QTimer::singleShot(300, movies, [movies] { movies->list()->setCurrentIndex(0); });
    ServerKeyCounter presses(Qt::Key_Return);
    QVERIFY(holdOnServer(m_root.get(), u"Return"_s, 1500));
    QVERIFY2(presses.presses > 5, "the X server did not repeat the held key (xset r on)");
    // A late release would act within this bound; nothing may.
    QTest::qWait(SelectHoldGuard::pairWaitMs + 300);

    QCOMPARE(focused(), movies->list()->cellAt(0));
    QVERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(Navigator::instance().top(), movies);
    QCOMPARE(Navigator::instance().depth(), depth);
    QVERIFY(!SourceStore(*Global::instance().pref).current(SourceStore::Area::Movie));
}

// Back puts the focus where the user was: on the home tile that opened the screen, on the
// source tile whose Rename/Delete box or rename page was left.
void ShellTest::backReturnsTheFocus()
{
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    home->moviesTile()->setFocus();
    press(Qt::Key_Select);
    QTRY_VERIFY(qobject_cast<LibrarySettingPage *>(Navigator::instance().top()));
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), home);
    QCOMPARE(focused(), home->moviesTile());

    QTemporaryDir folder;
    const NetworkFolder a{.name = u"A"_s, .path = folder.path(), .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    NetworkFolder b = a;
    b.name = u"B"_s;
    auto *movies = openMoviesSources({a, b});
    QCOMPARE(movies->sources().size(), 2);
    movies->list()->setCurrentIndex(1);
    QTRY_COMPARE(focused(), movies->list()->cellAt(1));
    TestSupport::hold(Qt::Key_Select, 800);
    QVERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(focused(), movies->list()->cellAt(1));

    TestSupport::hold(Qt::Key_Select, 800);
    QVERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Select);
    QTRY_VERIFY(qobject_cast<RenamePage *>(Navigator::instance().top()));
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), movies);
    QCOMPARE(focused(), movies->list()->cellAt(1));
}

// finish() hands its result to the opener before it returns; an opener that finishes its own
// page with it passes it further down, and the page finally shown is told so once. A page
// closed with nothing (Back) leaves its opener in place and its handler uncalled.
void ShellTest::resultTravelsDownAChainOfPops()
{
    Navigator &nav = Navigator::instance();
    nav.registerScreen<Screen::Counter>([](Screen::NoArgument) { return new ReshownCounter; });
    auto *base = new ReshownCounter;
    nav.push(base);
    QTRY_VERIFY(base->initialised());
    QStringList got;
    QVERIFY(nav.open<Screen::Counter>([&got](const QString &result) { got << result; }));
    auto *middle = static_cast<ReshownCounter *>(nav.top());
    const auto passOn = [middle](const QString &result) { Navigator::instance().finish(middle, result); };
    nav.open<Screen::Counter>(passOn);
    nav.pop();
    QCOMPARE(nav.top(), middle);
    QVERIFY(got.isEmpty());

    nav.open<Screen::Counter>(passOn);
    auto *top = static_cast<ReshownCounter *>(nav.top());
    QVERIFY(!nav.finish(middle, u"not on top"_s));
    QVERIFY(nav.finish(top, u"chosen"_s));
    QCOMPARE(got, QStringList{u"chosen"_s});
    QCOMPARE(nav.top(), base);
    QCOMPARE(base->reshown, 1);
}

// The tile under the mouse pointer is not drawn as the focused one: one tile is blue, the
// hovered one shows a lighter wash.
void ShellTest::hoverIsDrawnUnlikeFocus()
{
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    home->moviesTile()->setFocus();
    QCursor::setPos(home->tvTile()->mapToGlobal(home->tvTile()->rect().center()));
    QTRY_VERIFY(home->tvTile()->underMouse());
    const auto fill = [](QWidget *tile) { return tile->grab().toImage().pixelColor(tile->width() / 2, 6).rgb(); };
    QCOMPARE(fill(home->moviesTile()), Theme::focusBlue.rgb());
    QCOMPARE(fill(home->musicTile()), Theme::tileBackground.rgb());
    QVERIFY(fill(home->tvTile()) != Theme::focusBlue.rgb());
    QVERIFY(fill(home->tvTile()) != Theme::tileBackground.rgb());
    QCursor::setPos(m_root->mapToGlobal(QPoint(2, m_root->height() - 2)));
    QTRY_VERIFY(!home->tvTile()->underMouse());
}

// A focused text field is ringed; the ring goes with the focus.
void ShellTest::focusedFieldShowsARing()
{
    Navigator::instance().open<Screen::Rename>(u"Lib"_s);
    auto *page = qobject_cast<RenamePage *>(Navigator::instance().top());
    QVERIFY(page);
    QLineEdit *field = page->nameRow()->field();
    QTRY_COMPARE(focused(), field);
    const auto edges = [field] {
        const QImage image = field->grab().toImage();
        return QList<QRgb>{image.pixelColor(0, image.height() / 2).rgb(), image.pixelColor(image.width() / 2, 0).rgb()};
    };
    QCOMPARE(edges(), (QList<QRgb>{QColor(Qt::white).rgb(), QColor(Qt::white).rgb()}));
    page->saveButton()->setFocus();
    QTRY_VERIFY(!field->hasFocus());
    for (QRgb edge : edges())
        QVERIFY(edge != QColor(Qt::white).rgb());
}

// The video drawing row shows the stored choice (Automatic with the path in use); choosing
// another keeps it for the next start and says so.
void ShellTest::videoDrawingChosenByKeys()
{
    Navigator::instance().push(new SettingsPage);
    auto *row = qobject_cast<SettingCell *>(focused());
    QVERIFY(row);
    QCOMPARE(row->objectName(), u"videoDrawingRow"_s);
    QVERIFY(row->value().startsWith(u"Automatic ("_s));
    press(Qt::Key_Select);
    Overlay *menu = Navigator::instance().topOverlay();
    QVERIFY(menu);
    // Solid over a screen of text: nothing of the rows beneath shows through.
    auto *list = menu->findChild<FocusList *>();
    QVERIFY(list);
    const QPoint corner = list->mapTo(m_root.get(), QPoint(list->width() - 3, list->height() - 3));
    QCOMPARE(QColor(m_root->grab().toImage().pixel(corner)), QColor(Qt::black));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(Global::instance().pref->text(StoreKeys::videoDrawing), u"software"_s);
    QCOMPARE(row->value(), u"Software"_s);
    QVERIFY(Toast::visibleTexts().contains(u"Video drawing changes when Tarvix starts next"_s));
}

// A later start with a file hands the file, made absolute, to the running instance.
void ShellTest::laterStartHandsItsFileOver()
{
    QTemporaryDir root;
    const QProcessEnvironment env = isolatedEnvironment(root.path());
    SingleInstance running(env.value(u"XDG_RUNTIME_DIR"_s) + u"/tarvix-instance-"_s + SingleInstance::sessionKey());
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QStringList requests;
    int activations = 0;
    connect(&running, &SingleInstance::activationRequested, this, [&] { ++activations; });
    connect(&running, &SingleInstance::openRequested, this, [&](const QString &r) { requests << r; });

    QProcess later;
    later.setProcessEnvironment(env);
    later.setWorkingDirectory(root.path());
    later.start(QStringLiteral(TARVIX_BIN), {u"film 1.mp4"_s});
    QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 15000);
    QCOMPARE(later.exitCode(), 0);
    QTRY_COMPARE(requests, QStringList{QDir(root.path()).filePath(u"film 1.mp4"_s)});
    QCOMPARE(activations, 1);
}

// A second start while Tarvix runs ends at once and leaves the first running; once the first
// has died (killed, its socket and lock left behind), a new start runs.
void ShellTest::secondStartEndsAndADeadOneIsReplaced()
{
    QTemporaryDir root;
    const QProcessEnvironment env = isolatedEnvironment(root.path());
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TARVIX_BIN));
    QTRY_VERIFY_WITH_TIMEOUT(showsWindow(first), 20000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(TARVIX_BIN));
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(QString::fromUtf8(second.readAllStandardError()).trimmed(),
             u"Tarvix is already running; its window was brought to the front"_s);

    first.kill();
    QVERIFY(first.waitForFinished(5000));
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(QStringLiteral(TARVIX_BIN));
    QTRY_VERIFY_WITH_TIMEOUT(showsWindow(third) || third.state() == QProcess::NotRunning, 20000);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(5000);
}

// The one instance is per display: a start on another X server of the same user runs a window
// of its own there instead of raising the one on the first display.
void ShellTest::anotherDisplayRunsItsOwn()
{
    QTemporaryDir root;
    const QProcessEnvironment env = isolatedEnvironment(root.path());
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-nolisten"_s, u"tcp"_s});
    QVERIFY(xvfb.waitForStarted(5000));
    const auto stopXvfb = qScopeGuard([&] {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 10000);
    const QString otherDisplay = u':' + QString::fromLatin1(xvfb.readLine()).trimmed();

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TARVIX_BIN));
    QTRY_VERIFY_WITH_TIMEOUT(showsWindow(first), 20000);

    QProcessEnvironment elsewhere = env;
    elsewhere.insert(u"DISPLAY"_s, otherDisplay);
    QProcess second;
    second.setProcessEnvironment(elsewhere);
    second.start(QStringLiteral(TARVIX_BIN));
    const auto stop = qScopeGuard([&] {
        for (QProcess *p : {&first, &second}) {
            p->kill();
            p->waitForFinished(5000);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(showsWindow(second, otherDisplay) || second.state() == QProcess::NotRunning, 20000);
    QCOMPARE(second.state(), QProcess::Running);
    QCOMPARE(first.state(), QProcess::Running);
}

// A later start asks the running window to come to the front: un-minimised, with the focus.
void ShellTest::laterStartBringsTheWindowToFront()
{
    QTemporaryDir root;
    const QProcessEnvironment env = isolatedEnvironment(root.path());
    SingleInstance running(env.value(u"XDG_RUNTIME_DIR"_s) + u"/tarvix-instance-"_s + SingleInstance::sessionKey());
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    connect(&running, &SingleInstance::activationRequested, m_root.get(), &MyApp::bringToFront);
    m_root->showMinimized();
    QTRY_VERIFY(m_root->isMinimized());

    QProcess later;
    later.setProcessEnvironment(env);
    later.start(QStringLiteral(TARVIX_BIN));
    QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 15000);
    QCOMPARE(later.exitCode(), 0);
    QTRY_VERIFY(!m_root->isMinimized());
    QVERIFY(m_root->isVisible());
}

TARVIX_TEST_MAIN(ShellTest)
#include "test_shell.moc"
