#include "app/MyApp.h"
#include "controls/DialogBox.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "core/SourceStore.h"
#include "files/LibrarySettingPage.h"
#include "media_server/MediaServerAddPage.h"
#include "player/ChoiceMenu.h"
#include "support/LoopbackMediaServer.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/Language.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

Q_DECLARE_METATYPE(LoopbackMediaServer::Dialect)

// The media-server sign-in form, opened from the Movies sources screen and driven by keys
// against the loopback server in both dialects.
class MediaServerScreensTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signInAddsTheSource_data();
    void signInAddsTheSource();
    void failedSignInKeepsTheForm();
    void schemeDropDown();

private:
    MediaServerAddPage *openForm(const QString &kind);

    std::unique_ptr<MyApp> m_root;
};

void MediaServerScreensTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
}

void MediaServerScreensTest::init()
{
    TestSupport::removeStore();
    m_root = TestSupport::startRoot();
}

void MediaServerScreensTest::cleanup()
{
    m_root.reset();
}

MediaServerAddPage *MediaServerScreensTest::openForm(const QString &kind)
{
    Navigator::instance().open<Screen::MoviesSources>(LibraryOrigin::Home);
    auto *movies = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
    [&] { QTRY_COMPARE(focused(), movies->addButton()); }();
    press(Qt::Key_Select);
    DialogBox *dialog = nullptr;
    [&] { QTRY_VERIFY(dialog = m_root->findChild<DialogBox *>()); }();
    QStringList texts;
    TextButton *button = nullptr;
    for (TextButton *b : dialog->buttons()) {
        texts << b->text();
        if (b->text() == kind)
            button = b;
    }
    [&] { QCOMPARE(texts, (QStringList{u"Webdav"_s, u"Emby"_s, u"Jellyfin"_s, u"Local Folder"_s})); }();
    button->click();
    MediaServerAddPage *form = nullptr;
    [&] { QTRY_VERIFY(form = qobject_cast<MediaServerAddPage *>(Navigator::instance().top())); }();
    return form;
}

void MediaServerScreensTest::signInAddsTheSource_data()
{
    QTest::addColumn<LoopbackMediaServer::Dialect>("dialect");
    QTest::addColumn<QString>("kind");
    QTest::addRow("Emby") << LoopbackMediaServer::Dialect::Emby << u"Emby"_s;
    QTest::addRow("Jellyfin") << LoopbackMediaServer::Dialect::Jellyfin << u"Jellyfin"_s;
}

// "Add Media" offers both kinds; the form, filled by keys with an address typed without its
// scheme, signs in and hands the account back to the Movies list, which stores it.
void MediaServerScreensTest::signInAddsTheSource()
{
    QFETCH(LoopbackMediaServer::Dialect, dialect);
    QFETCH(QString, kind);
    LoopbackMediaServer server(dialect);
    server.populate(4);
    QVERIFY(server.start());
    auto *form = openForm(kind);
    QVERIFY(form);
    QCOMPARE(form->findChild<TitleBar *>()->title(), kind);
    QCOMPARE(form->nameRow()->text(), u"My"_s + kind);
    QTRY_COMPARE(focused(), form->urlRow()->field());
    QTest::keyClicks(focused(), server.address().mid(7) + u"/"_s);
    press(Qt::Key_Down);
    QTest::keyClicks(focused(), LoopbackMediaServer::userName);
    press(Qt::Key_Down);
    QCOMPARE(focused(), form->passwordRow()->field());
    QCOMPARE(form->passwordRow()->field()->echoMode(), QLineEdit::Password);
    // The password holds "ö", which key clicks cannot type.
    form->passwordRow()->setText(LoopbackMediaServer::password);
    press(Qt::Key_Down);
    QCOMPARE(focused(), form->saveButton());
    QCOMPARE(TestSupport::unnamedFocusables(form), QStringList());
    press(Qt::Key_Select);

    LibrarySettingPage *library = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(library = qobject_cast<LibrarySettingPage *>(Navigator::instance().top()), 10000);
    QCOMPARE(library->sources().size(), 1);
    const NetworkFolder added = library->sources().first();
    QCOMPARE(added.name, u"My"_s + kind);
    QCOMPARE(added.networkAddress, server.address());
    QCOMPARE(added.protocol, kind);
    QCOMPARE(added.type, NetworkFolder::movie);
    QCOMPARE(added.userID, server.userId());
    QCOMPARE(added.token, server.tokens().value(0));
    QVERIFY(added.auth->startsWith(dialect == LoopbackMediaServer::Dialect::Emby ? u"Emby UserId="_s : u"MediaBrowser "_s));
    const auto stored = SourceStore(*Global::instance().pref).sources(SourceStore::Area::Movie);
    QCOMPARE(stored, library->sources());
    QCOMPARE(server.requests().size(), 1);
}

// A wrong password shows "error"; the form stays open and filled, and nothing is stored.
void MediaServerScreensTest::failedSignInKeepsTheForm()
{
    LoopbackMediaServer server(LoopbackMediaServer::Dialect::Jellyfin);
    QVERIFY(server.start());
    auto *form = openForm(u"Jellyfin"_s);
    QVERIFY(form);
    form->urlRow()->setText(server.address());
    form->userRow()->setText(LoopbackMediaServer::userName);
    form->passwordRow()->setText(u"wrong"_s);
    form->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().contains(u"error"_s), 10000);
    QCOMPARE(Navigator::instance().top(), form);
    QCOMPARE(form->passwordRow()->text(), u"wrong"_s);
    QVERIFY(SourceStore(*Global::instance().pref).sources(SourceStore::Area::Movie).isEmpty());
    form->passwordRow()->setText(u"   "_s);
    form->saveButton()->click();
    QVERIFY(Toast::visibleTexts().contains(u"Password Can Not Be Null"_s));
    QCOMPARE(server.requests().size(), 1);
}

// The scheme drop-down offers http and https; the choice shows beside the address and is put
// in front of an address typed without one.
void MediaServerScreensTest::schemeDropDown()
{
    auto *form = openForm(u"Emby"_s);
    QVERIFY(form);
    QCOMPARE(form->schemeButton()->text(), u"http://"_s);
    form->schemeButton()->setFocus();
    press(Qt::Key_Select);
    ChoiceMenu *menu = nullptr;
    QTRY_VERIFY(menu = m_root->findChild<ChoiceMenu *>());
    QCOMPARE(menu->entries(), (QStringList{u"http"_s, u"https"_s}));
    QTRY_COMPARE(focused(), menu->list()->cellAt(0));
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_COMPARE(form->schemeButton()->text(), u"https://"_s);
    QCOMPARE(form->scheme(), u"https://"_s);
}

QTEST_MAIN(MediaServerScreensTest)
#include "test_media_server_screens.moc"
