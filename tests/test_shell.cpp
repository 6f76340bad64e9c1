#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "controls/AppAboutDialog.h"
#include "controls/EnsureVisible.h"
#include "controls/FocusButton.h"
#include "controls/FocusKeyboardListener.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/TitleBar.h"
#include "setting/SettingCell.h"
#include "setting/SettingsPage.h"
#include "state/TitleBarStateModel.h"
#include "support/TestSupport.h"
#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "controls/Icons.h"
#include "tool/Language.h"
#include "controls/Toast.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

// Records the addresses handed to the system browser.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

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
    void privacyAddressByRegion();
    void pinTwiceRestoresStacking();
    void maximiseThenDoubleClick();
    void closeOnHomeClosesWindow();
    void chineseTexts();
    void longAndShortSelectOnARow();
    void focusedRowScrollsToCentre();
    void toastsDoNotDismissEachOther();

private:
    std::unique_ptr<MyApp> m_root;
};

void ShellTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
}

void ShellTest::init()
{
    Language::setChinese(false);
    m_root = TestSupport::startRoot();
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
    QCOMPARE(focused()->objectName(), u"privacyRow"_s);
    QCOMPARE(TestSupport::unnamedFocusables(settings), QStringList());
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
    QCOMPARE(rows, (QStringList{u"隐私"_s, u"关于"_s}));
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
    QTest::qWait(20);
    rows.at(9)->setFocus();
    QTest::qWait(EnsureVisible::durationMs + 100);
    const int centre = rows.at(9)->mapTo(column->viewport(), QPoint(0, 20)).y();
    QVERIFY2(qAbs(centre - 200) <= 2, qPrintable(QString::number(centre)));
    delete column;
}

void ShellTest::toastsDoNotDismissEachOther()
{
    Toast::show(u"first"_s);
    Toast::show(u"second"_s);
    QCOMPARE(Toast::visibleTexts(), (QStringList{u"first"_s, u"second"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().isEmpty(), Toast::shownMs + 3 * Toast::fadeMs + 1000);
}

QTEST_MAIN(ShellTest)
#include "test_shell.moc"
