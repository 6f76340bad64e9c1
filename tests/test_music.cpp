#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/ImageCache.h"
#include "controls/NameRow.h"
#include "controls/Navigator.h"
#include "controls/TabButton.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "core/MusicSamples.h"
#include "core/SourceStore.h"
#include "files/LibrarySettingPage.h"
#include "media_server/MusicCard.h"
#include "media_server/MusicDetailPage.h"
#include "media_server/MusicGrideView.h"
#include "media_server/MusicHomePage.h"
#include "media_server/MusicSearchPage.h"
#include "media_server/MediaServerAddPage.h"
#include "media_server/Screens.h"
#include "controls/DialogBox.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackMediaServer.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "tool/BuildSettings.h"
#include "tool/Global.h"
#include "tool/Language.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

namespace {
NetworkFolder musicServer(const QString &protocol)
{
    NetworkFolder f;
    f.name = u"Server"_s;
    f.path = u"http://127.0.0.1:9"_s;
    f.protocol = protocol;
    f.type = NetworkFolder::music;
    return f;
}

QByteArray jpeg(const QColor &colour)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

using ScreenSteps::top;

// The music preview as a user meets it: reached from a Music source of a media server, its
// sample albums on six tabs, an album's songs and the search, all by remote and without the
// media server; only the covers come from the sample image host.
class MusicTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sampleContent_data();
    void sampleContent();
    void songsOfAnAlbum();
    void opensFromAMusicSource_data();
    void opensFromAMusicSource();
    void mediaServerAddedAsMusicSource();
    void homeTabsAlbumAndBackByRemote();
    void searchAppendsSampleAlbumsAndClears();
    void coversFromTheSampleHostOrShipped();

private:
    std::unique_ptr<MyApp> m_root;
    QString m_host;
};

void MusicTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    m_host = BuildSettings::instance().sampleImageHost;
}

void MusicTest::init()
{
    TestSupport::removeStore();
    Global::instance().init();
    // Nothing answers here: no test depends on a host outside this machine.
    BuildSettings::instance().sampleImageHost = u"http://127.0.0.1:9"_s;
    ImageCache::instance().clear();
    m_root = TestSupport::startRoot();
}

void MusicTest::cleanup()
{
    m_root.reset();
    BuildSettings::instance().sampleImageHost = m_host;
}

void MusicTest::sampleContent_data()
{
    QTest::addColumn<int>("album");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cover");
    QTest::newRow("first") << 1 << u"测试专辑1"_s << 7;
    QTest::newRow("sixth") << 6 << u"测试专辑6"_s << 12;
    QTest::newRow("seventh starts again") << 7 << u"测试专辑7"_s << 7;
    QTest::newRow("twelfth") << 12 << u"测试专辑12"_s << 12;
    QTest::newRow("last of a tab") << 24 << u"测试专辑24"_s << 12;
}

// Album k: its name, its cover from the sample host (7 to 12 in turn), the sample artist, and
// a shipped cover under the same name.
void MusicTest::sampleContent()
{
    QFETCH(int, album);
    QFETCH(QString, name);
    QFETCH(int, cover);
    BuildSettings::instance().sampleImageHost = u"http://images.example:8080/"_s;
    const Music m = MusicSamples::album(album);
    QCOMPARE(m.name, name);
    QCOMPARE(m.image, u"http://images.example:8080/test/image/%1.jpg"_s.arg(cover));
    QCOMPARE(m.auther, MusicSamples::artistName());
    QVERIFY(!QImage(MusicSamples::bundledCover(m.image)).isNull());
    QCOMPARE(MusicSamples::albums(24).at(album - 1), m);
}

// An album's page: the cover, name and artist, "播放全部", and songs "1 歌曲1" to "12 歌曲12",
// each "03:25"; choosing a song or "播放全部" plays nothing and stays.
void MusicTest::songsOfAnAlbum()
{
    Navigator::instance().open<Screen::MusicDetail>(MusicSamples::album(8));
    auto *page = top<MusicDetailPage>();
    QVERIFY(page);
    QTRY_COMPARE(page->list()->count(), 12);
    QCOMPARE(page->songs().first().name, u"1 歌曲1"_s);
    QCOMPARE(page->songs().last().name, u"12 歌曲12"_s);
    QCOMPARE(page->songs().last().url, QString());
    QCOMPARE(page->findChild<QLabel *>(u"albumName"_s)->text(), u"测试专辑8"_s);
    QVERIFY(page->coverLabel()->pixmap().width() > 0);
    QTRY_COMPARE(focused(), page->playAllButton());
    press(Qt::Key_Select);
    QCOMPARE(top<MusicDetailPage>(), page);
    // Down through every song to the last, whose row shows its duration.
    for (int i = 0; i < 12; ++i)
        press(Qt::Key_Down);
    auto *row = qobject_cast<NameRow *>(focused());
    QVERIFY(row);
    QCOMPARE(row->text(), u"12 歌曲12"_s);
    QCOMPARE(row->detail(), u"03:25"_s);
    press(Qt::Key_Select);
    QCOMPARE(top<MusicDetailPage>(), page);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!top<MusicDetailPage>());
}

void MusicTest::opensFromAMusicSource_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("fromHome");
    QTest::newRow("Emby, home screen") << NetworkFolder::emby << true;
    QTest::newRow("Jellyfin, home screen") << NetworkFolder::jellyfin << true;
    QTest::newRow("Emby, Music sources screen") << NetworkFolder::emby << false;
    QTest::newRow("Jellyfin, Music sources screen") << NetworkFolder::jellyfin << false;
}

// Music on the home screen with a media server as the current source, or such a source chosen
// on the Music sources screen, opens the music home (the sources screen gives way to it);
// Back leaves it.
void MusicTest::opensFromAMusicSource()
{
    QFETCH(QString, protocol);
    QFETCH(bool, fromHome);
    const NetworkFolder source = musicServer(protocol);
    SourceStore store(*Global::instance().pref);
    store.saveSources(SourceStore::Area::Music, {source});
    auto *home = top<HomePage>();
    QVERIFY(home);
    if (fromHome) {
        store.setCurrent(SourceStore::Area::Music, source);
    }
    home->musicTile()->setFocus();
    press(Qt::Key_Select);
    if (!fromHome) {
        auto *sources = top<MusicSettingPage>();
        QVERIFY(sources);
        QTRY_VERIFY(sources->loaded());
        press(Qt::Key_Down);
        QCOMPARE(sources->list()->indexOf(focused()), 0);
        press(Qt::Key_Select);
    }
    auto *page = top<MusicHomePage>();
    QVERIFY(page);
    QTRY_COMPARE(focused(), page->tabRow()->cellAt(0));
    QCOMPARE(store.current(SourceStore::Area::Music), source);
    press(Qt::Key_Escape);
    QTRY_COMPARE(top<HomePage>(), home);
}

// Music's "Add Media" offers the media servers too: the sign-in, done by keys, stores the
// account as a Music source, and choosing its tile opens the music home.
void MusicTest::mediaServerAddedAsMusicSource()
{
    LoopbackMediaServer server(LoopbackMediaServer::Dialect::Jellyfin);
    QVERIFY(server.start());
    auto *home = top<HomePage>();
    QVERIFY(home);
    home->musicTile()->setFocus();
    press(Qt::Key_Select);
    auto *sources = top<MusicSettingPage>();
    QVERIFY(sources);
    QTRY_COMPARE(focused(), sources->addButton());
    press(Qt::Key_Select);
    DialogBox *box = nullptr;
    QTRY_VERIFY(box = Navigator::instance().topOverlay()->findChild<DialogBox *>());
    QStringList labels;
    for (auto *b : box->buttons())
        labels << b->text();
    QCOMPARE(labels, (QStringList{u"Webdav"_s, u"Emby"_s, u"Jellyfin"_s, u"Local Folder"_s}));
    QTRY_COMPARE(focused(), box->buttons().first());
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(focused(), box->buttons().at(2));
    press(Qt::Key_Select);
    MediaServerAddPage *form = nullptr;
    QTRY_VERIFY(form = top<MediaServerAddPage>());
    QCOMPARE(form->kind(), u"Jellyfin"_s);
    QTRY_COMPARE(focused(), form->urlRow()->field());
    QTest::keyClicks(focused(), server.address());
    press(Qt::Key_Down);
    QTest::keyClicks(focused(), LoopbackMediaServer::userName);
    press(Qt::Key_Down);
    form->passwordRow()->setText(LoopbackMediaServer::password);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_COMPARE_WITH_TIMEOUT(top<MusicSettingPage>(), sources, 10000);
    SourceStore store(*Global::instance().pref);
    const auto stored = store.sources(SourceStore::Area::Music);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().protocol, NetworkFolder::jellyfin);
    QCOMPARE(stored.first().type, NetworkFolder::music);
    QCOMPARE(stored.first().userID, server.userId());
    QVERIFY(store.sources(SourceStore::Area::Movie).isEmpty());
    QTRY_COMPARE(focused(), sources->list()->cellAt(0));
    press(Qt::Key_Select);
    QTRY_VERIFY(top<MusicHomePage>());
    QCOMPARE(store.current(SourceStore::Area::Music), stored.first());
}

// The six tabs in their order, each showing the same 24 albums with covers 7 to 12 in turn;
// Select on a tab makes it current; Down enters the albums, Select opens one, Back returns
// to it; Up leads back to the tabs and on to the search button.
void MusicTest::homeTabsAlbumAndBackByRemote()
{
    MusicHomePage *page = ScreenSteps::openMusicHome();
    QVERIFY(page);
    QCOMPARE(page->titleBar()->title(), QString());
    QStringList names;
    for (int i = 0; i < page->tabRow()->count(); ++i)
        names << page->tabRow()->ensureCell(i)->text();
    QCOMPARE(names, (QStringList{u"最近播放"_s, u"专辑"_s, u"歌单"_s, u"国语"_s, u"粤语"_s, u"欧美"_s}));
    QTRY_COMPARE(focused(), page->tabRow()->cellAt(0));

    for (int tab = 0; tab < 6; ++tab) {
        if (tab > 0) {
            press(Qt::Key_Right);
            QCOMPARE(focused(), page->tabRow()->cellAt(tab));
            QCOMPARE(page->currentTab(), tab - 1);
            press(Qt::Key_Select);
        }
        QCOMPARE(page->currentTab(), tab);
        QVERIFY(qobject_cast<TabButton *>(page->tabRow()->cellAt(tab))->isCurrent());
        MusicGrideView *grid = page->grid(tab);
        QVERIFY(grid);
        QTRY_VERIFY(grid->isVisible());
        QCOMPARE(grid->albums(), MusicSamples::albums(24));
        for (int k = 0; k < 12; ++k) {
            auto *card = qobject_cast<MusicCard *>(grid->list()->ensureCell(k));
            QVERIFY(card);
            QCOMPARE(card->name(), u"测试专辑%1"_s.arg(k + 1));
            QVERIFY(card->pictureUrl().path().endsWith(u"/test/image/%1.jpg"_s.arg(k % 6 + 7)));
        }
    }
    QCOMPARE(page->grid(5)->list()->columns(), MusicGrideView::gridColumns);

    // Into the albums of the last tab: the second row's third album.
    press(Qt::Key_Down);
    MusicGrideView *grid = page->grid(5);
    QVERIFY(grid->list()->isAncestorOf(focused()));
    const int first = grid->list()->indexOf(focused());
    QVERIFY(first >= 0 && first < 6);
    press(Qt::Key_Down);
    QCOMPARE(grid->list()->indexOf(focused()), first + 6);
    press(Qt::Key_Select);
    auto *detail = top<MusicDetailPage>();
    QVERIFY(detail);
    QCOMPARE(detail->album(), MusicSamples::album(first + 7));
    press(Qt::Key_Escape);
    QTRY_COMPARE(top<MusicHomePage>(), page);
    QTRY_COMPARE(grid->list()->indexOf(focused()), first + 6);

    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QVERIFY(page->tabRow()->isAncestorOf(focused()));
    // Up reaches the title bar, whose buttons lead left to the search button.
    press(Qt::Key_Up);
    QVERIFY(page->titleBar()->isAncestorOf(focused()));
    for (int i = 0; i < 6 && focused() != page->searchButton(); ++i)
        press(Qt::Key_Left);
    QCOMPARE(focused(), page->searchButton());
    press(Qt::Key_Select);
    QVERIFY(top<MusicSearchPage>());
}

// The search shows its suggestion terms until it has results; "搜索", a suggestion or Enter
// in the field each append albums 1 to 6 (twelve after two searches), whatever was typed;
// "清空" empties the results, shows the suggestions again and keeps the text.
void MusicTest::searchAppendsSampleAlbumsAndClears()
{
    Navigator::instance().open<Screen::MusicSearch>();
    auto *page = top<MusicSearchPage>();
    QVERIFY(page);
    QTRY_COMPARE(focused(), page->field()->field());
    QCOMPARE(page->field()->field()->placeholderText(), u"请输入关键词"_s);
    QVERIFY(page->suggestions()->isVisible());
    QCOMPARE(page->suggestionButtons().size(), 8);
    const QStringList headings{page->suggestions()->findChildren<QLabel *>().at(0)->text(),
                               page->suggestions()->findChildren<QLabel *>().at(1)->text()};
    QCOMPARE(headings, (QStringList{u"历史搜索"_s, u"热门搜索"_s}));

    QTest::keyClicks(page->field()->field(), u"jay chou"_s);
    press(Qt::Key_Return);
    QCOMPARE(page->results(), MusicSamples::albums(6));
    QVERIFY(!page->suggestions()->isVisible());
    press(Qt::Key_Down);
    QVERIFY(focused() == page->searchButton() || focused() == page->clearButton());
    if (focused() == page->clearButton())
        press(Qt::Key_Left);
    QCOMPARE(focused(), page->searchButton());
    press(Qt::Key_Select);
    QCOMPARE(page->results().size(), 12);
    QCOMPARE(page->list()->count(), 12);
    QCOMPARE(page->results().mid(6), MusicSamples::albums(6));

    // Down onto the results, and an album opens its page.
    press(Qt::Key_Down);
    QVERIFY(page->list()->indexOf(focused()) >= 0);
    press(Qt::Key_Select);
    QVERIFY(top<MusicDetailPage>());
    press(Qt::Key_Escape);
    QTRY_COMPARE(top<MusicSearchPage>(), page);

    page->clearButton()->setFocus();
    press(Qt::Key_Select);
    QVERIFY(page->results().isEmpty());
    QCOMPARE(page->list()->count(), 0);
    QTRY_VERIFY(page->suggestions()->isVisible());
    QCOMPARE(page->field()->text(), u"jay chou"_s);

    // A suggestion searches too; the focus goes to the first new album.
    page->suggestionButtons().at(5)->setFocus();
    press(Qt::Key_Select);
    QCOMPARE(page->results(), MusicSamples::albums(6));
    QTRY_COMPARE(page->list()->indexOf(focused()), 0);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!top<MusicSearchPage>());
}

// A card shows the sample host's cover once it arrives, asked for without extra headers; with
// no host to answer, the cover shipped under the same name shows instead.
void MusicTest::coversFromTheSampleHostOrShipped()
{
    LoopbackHttpServer host;
    QVERIFY(host.start());
    for (int n = 7; n <= 12; ++n)
        host.setBody(u"/test/image/%1.jpg"_s.arg(n), jpeg(QColor(255, 0, 0)), "image/jpeg");
    BuildSettings::instance().sampleImageHost = host.url(u""_s).toString();
    MusicHomePage *page = ScreenSteps::openMusicHome();
    QVERIFY(page);
    auto *card = qobject_cast<MusicCard *>(page->grid(0)->list()->ensureCell(0));
    QTRY_VERIFY(card->hasPicture());
    QVERIFY(!host.requests(u"/test/image/7.jpg"_s).isEmpty());
    QVERIFY(!host.requests(u"/test/image/7.jpg"_s).first().hasHeader("Authorization"));
    QTRY_COMPARE(card->grab().toImage().pixelColor(card->width() / 2, card->height() / 3).red() > 200, true);
    Navigator::instance().pop();

    // Nothing answers: the shipped cover (not red) is drawn.
    BuildSettings::instance().sampleImageHost = u"http://127.0.0.1:9"_s;
    ImageCache::instance().clear();
    page = ScreenSteps::openMusicHome();
    card = qobject_cast<MusicCard *>(page->grid(0)->list()->ensureCell(0));
    QTRY_VERIFY_WITH_TIMEOUT(card->showsPlaceholder(), 10000);
    const QColor drawn = card->grab().toImage().pixelColor(card->width() / 2, card->height() / 5);
    const QColor shipped = QImage(MusicSamples::bundledCover(card->pictureUrl().toString())).pixelColor(150, 30);
    QVERIFY2(qAbs(drawn.red() - shipped.red()) < 40 && qAbs(drawn.blue() - shipped.blue()) < 40,
             qPrintable(drawn.name() + u" vs "_s + shipped.name()));
}

TARVIX_TEST_MAIN(MusicTest)
#include "test_music.moc"
