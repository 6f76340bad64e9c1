#include "app/MyApp.h"
#include "controls/FocusButton.h"
#include "controls/ImageCache.h"
#include "controls/FocusList.h"
#include "controls/FocusNavigation.h"
#include "controls/Navigator.h"
#include "controls/Page.h"
#include "controls/SourceListPage.h"
#include "controls/Theme.h"
#include "core/PlaylistFile.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "tool/HttpClient.h"
#include "tool/HttpResult.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using FocusNavigation::Direction;
using TestSupport::focused;
using TestSupport::press;

namespace {

// A page holding one list and a button beside it, as screens lay them out.
class ListPage final : public Page {
public:
    ListPage(FocusList::Flow flow, int cells, QSize cellSize)
    {
        list = new FocusList(flow, this);
        list->setGeometry(0, 0, 350, 400);
        list->setCellFactory([](int i) {
            auto *b = new FocusButton;
            b->setText(u"Cell %1"_s.arg(i));
            return b;
        });
        list->setCellSize([cellSize] { return cellSize; });
        list->setSpacing([] { return 10; });
        list->reset(cells);
        beside = new FocusButton(this);
        beside->setText(u"beside"_s);
        beside->setGeometry(400, 0, 100, 400);
        below = new FocusButton(this);
        below->setText(u"below"_s);
        below->setGeometry(0, 450, 350, 40);
    }
    QWidget *initialFocus() override { return list->ensureCell(0); }
    FocusList *list;
    FocusButton *beside;
    FocusButton *below;
};

// A list of plain rows on the sources-list page, without add control or source menu.
class PlainSourcesPage final : public SourceListPage {
public:
    explicit PlainSourcesPage(QStringList names)
        : SourceListPage({.titleBar = {.title = QStringLiteral("Songs"), .showBack = true},
                          .listName = QStringLiteral("songs"),
                          .sourceMenu = false})
        , m_names(std::move(names))
    {
    }
    QList<int> activated;

protected:
    void _initAll() override { showSources(int(m_names.size())); }
    QString sourceName(int index) const override { return m_names.value(index); }
    void activateSource(int index) override { activated << index; }

private:
    QStringList m_names;
};

} // namespace

// The list and grid control, directional focus movement and the navigator's focus rules,
// driven by keys in a real window.
class ControlsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pick_data();
    void pick();
    void gridMovesAndLeavesAtEdges();
    void longListMakesOnlyNearCells();
    void appendInsertRemoveKeepFocusAndScroll();
    void selectAndLongSelectReportTheIndex();
    void hiddenFocusGoesToPageDefault();
    void sourcesPageWithoutAddOrMenu();
    void headerFocusScrollsToTop();
    void emojiComeFromTheColourFont();
    void writtenFilesArePrivate_data();
    void writtenFilesArePrivate();

private:
    ListPage *open(FocusList::Flow flow, int cells, QSize cellSize);
    std::unique_ptr<MyApp> m_root;
};

void ControlsTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
}

void ControlsTest::init()
{
    m_root = TestSupport::startRoot();
}

void ControlsTest::cleanup()
{
    m_root.reset();
}

ListPage *ControlsTest::open(FocusList::Flow flow, int cells, QSize cellSize)
{
    auto *page = new ListPage(flow, cells, cellSize);
    Navigator::instance().push(page);
    page->list->setCurrentIndex(0);
    [&] { QTRY_COMPARE(focused(), page->list->cellAt(0)); }();
    return page;
}

void ControlsTest::pick_data()
{
    QTest::addColumn<QRect>("from");
    QTest::addColumn<QList<QRect>>("candidates");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected");
    const QRect from(100, 100, 50, 50);
    QTest::addRow("right: nearest in the row") << from << QList<QRect>{{300, 100, 50, 50}, {200, 100, 50, 50}}
                                               << int(Direction::Right) << 1;
    QTest::addRow("right: nothing outside the row") << from << QList<QRect>{{200, 300, 50, 50}}
                                                    << int(Direction::Right) << -1;
    QTest::addRow("down: same column before nearer diagonal") << from
                                                              << QList<QRect>{{160, 160, 50, 50}, {100, 400, 50, 50}}
                                                              << int(Direction::Down) << 1;
    QTest::addRow("down: falls back outside the column") << from << QList<QRect>{{400, 300, 50, 50}}
                                                         << int(Direction::Down) << 0;
    QTest::addRow("up: nothing above") << from << QList<QRect>{{100, 200, 50, 50}} << int(Direction::Up) << -1;
    QTest::addRow("left: overlapping row, nearest") << from << QList<QRect>{{0, 120, 40, 10}, {40, 90, 40, 80}}
                                                    << int(Direction::Left) << 1;
    QTest::addRow("down: grid cell below, not the wide bar") << QRect(0, 0, 100, 50)
                                                             << QList<QRect>{{0, 200, 400, 40}, {0, 60, 100, 50}}
                                                             << int(Direction::Down) << 1;
}

void ControlsTest::pick()
{
    QFETCH(QRect, from);
    QFETCH(QList<QRect>, candidates);
    QFETCH(int, direction);
    QFETCH(int, expected);
    QCOMPARE(FocusNavigation::pick(from, candidates, Direction(direction)), expected);
}

// 3 cells a line in 350 px: Right stops at a line's end and goes on to the control beside;
// Down onto a shorter last line lands on its last cell; Down from the last line leaves.
void ControlsTest::gridMovesAndLeavesAtEdges()
{
    auto *page = open(FocusList::Flow::Grid, 10, QSize(100, 50));
    auto *list = page->list;
    QCOMPARE(list->columns(), 3);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(list->currentIndex(), 2);
    press(Qt::Key_Right);
    QCOMPARE(focused(), page->beside);
    list->setCurrentIndex(7);
    QCOMPARE(focused(), list->cellAt(7));
    press(Qt::Key_Down);
    QCOMPARE(list->currentIndex(), 9);
    press(Qt::Key_Down);
    QCOMPARE(focused(), page->below);
    press(Qt::Key_Up);
    QVERIFY(list->indexOf(focused()) >= 0);
    QCOMPARE(focused()->accessibleName().isEmpty() ? static_cast<QAbstractButton *>(focused())->text()
                                                   : focused()->accessibleName(),
             u"Cell %1"_s.arg(list->indexOf(focused())));
}

// 5000 rows: only the rows near the view exist; a held Down walks them, and the focused row
// is always centred in the view once the scroll settles.
void ControlsTest::longListMakesOnlyNearCells()
{
    auto *page = open(FocusList::Flow::Vertical, 5000, QSize(0, 40));
    auto *list = page->list;
    const auto made = [list] { return list->findChildren<FocusButton *>().size(); };
    QVERIFY(made() < 60);
    TestSupport::hold(Qt::Key_Down, 1000);
    const int reached = list->currentIndex();
    QVERIFY(reached >= 15);
    QCOMPARE(focused(), list->cellAt(reached));
    list->setCurrentIndex(4000);
    QCOMPARE(focused(), list->cellAt(4000));
    const int centred = list->cellRect(4000).center().y() - list->viewport()->height() / 2;
    QTRY_VERIFY(qAbs(list->verticalScrollBar()->value() - centred) <= 1);
    QTRY_VERIFY(made() < 60);
    press(Qt::Key_Down);
    QCOMPARE(list->currentIndex(), 4001);
}

// Paging appends 48 rows at a time near the end without moving the focus or the scroll;
// inserting above shifts the current index; removing the focused row focuses its successor.
void ControlsTest::appendInsertRemoveKeepFocusAndScroll()
{
    auto *page = open(FocusList::Flow::Grid, 48, QSize(100, 50));
    auto *list = page->list;
    list->setNearEndDistance(6);
    QSignalSpy nearEnd(list, &FocusList::nearEnd);
    connect(list, &FocusList::nearEnd, list, [list] { list->append(48); });
    list->setCurrentIndex(44);
    QCOMPARE(nearEnd.size(), 1);
    QCOMPARE(list->count(), 96);
    QTRY_VERIFY(list->verticalScrollBar()->value() > 0);
    const int scroll = list->verticalScrollBar()->value();
    QCOMPARE(focused(), list->cellAt(44));
    QCOMPARE(list->verticalScrollBar()->value(), scroll);

    FocusButton *focusedCell = list->cellAt(44);
    list->insert(0, 3);
    QCOMPARE(list->currentIndex(), 47);
    QCOMPARE(focused(), focusedCell);
    QCOMPARE(list->indexOf(focusedCell), 47);
    QCOMPARE(list->cellRect(47), focusedCell->geometry());

    list->remove(47);
    QCOMPARE(list->count(), 98);
    QCOMPARE(list->currentIndex(), 47);
    QTRY_COMPARE(focused(), list->cellAt(47));
    // The entries moved with their cells: the successor is the entry first made at 45.
    QCOMPARE(static_cast<QAbstractButton *>(focused())->text(), u"Cell 45"_s);
    list->change(47);
    QCOMPARE(focused(), list->cellAt(47));
}

// Select on release and a click report the index; a long Select reports it once, and the
// rest of the hold reaches nobody.
void ControlsTest::selectAndLongSelectReportTheIndex()
{
    auto *page = open(FocusList::Flow::Vertical, 20, QSize(0, 40));
    auto *list = page->list;
    QSignalSpy activated(list, &FocusList::activated);
    QSignalSpy longPressed(list, &FocusList::longPressed);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toInt(), 2);
    QTest::mouseClick(list->cellAt(5), Qt::LeftButton);
    QCOMPARE(activated.last().first().toInt(), 5);
    list->setCurrentIndex(3);
    TestSupport::hold(Qt::Key_Select, 1500);
    QCOMPARE(longPressed.size(), 1);
    QCOMPARE(longPressed.first().first().toInt(), 3);
    QCOMPARE(activated.size(), 2);
    press(Qt::Key_Select);
    QCOMPARE(activated.size(), 3);
}

// Hiding the control that has the focus gives the focus to the page's default, not to
// nowhere; the keys keep working.
void ControlsTest::hiddenFocusGoesToPageDefault()
{
    auto *page = open(FocusList::Flow::Vertical, 5, QSize(0, 40));
    page->beside->setFocus();
    page->beside->hide();
    QCOMPARE(focused(), page->list->cellAt(0));
    press(Qt::Key_Down);
    QCOMPARE(page->list->currentIndex(), 1);
    page->list->hide();
    QVERIFY(focused());
    QVERIFY(page->isAncestorOf(focused()));
    QCOMPARE(focused(), page->below);
}

// The sources-list page without add control and menu: the first row takes the focus, Select
// activates the focused row, a long Select opens no menu and renames nothing.
void ControlsTest::sourcesPageWithoutAddOrMenu()
{
    auto *page = new PlainSourcesPage({QStringLiteral("One"), QStringLiteral("Two")});
    Navigator::instance().push(page);
    QTRY_COMPARE(focused(), page->list()->cellAt(0));
    QVERIFY(!page->addButton());
    QVERIFY(page->titleBar()->isVisible());
    QCOMPARE(static_cast<QAbstractButton *>(focused())->text(), QStringLiteral("One"));
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(page->activated, QList<int>{1});
    TestSupport::hold(Qt::Key_Select, 800);
    QVERIFY(!Navigator::instance().topOverlay());
    QCOMPARE(Navigator::instance().top(), page);
    QCOMPARE(page->activated, QList<int>{1});
}

// A control of the list's header that takes the focus brings the list back to its top, so
// that the whole header shows.
void ControlsTest::headerFocusScrollsToTop()
{
    auto *page = open(FocusList::Flow::Vertical, 30, QSize(0, 40));
    auto *header = new QWidget;
    auto *add = new FocusButton(header);
    add->setText(u"Add"_s);
    add->setGeometry(0, 0, 100, 30);
    page->list->setHeader(header, [] { return 40; });
    page->list->setCurrentIndex(29);
    QTRY_VERIFY(page->list->verticalScrollBar()->value() > 0);
    add->setFocus();
    QTRY_COMPARE(page->list->verticalScrollBar()->value(), 0);
}

// An emoji in a name (a folder, a channel) is drawn from the colour emoji font the project
// installs, not as an empty box, while the letters around it keep the text font.
void ControlsTest::emojiComeFromTheColourFont()
{
    QTextLayout layout(u"Trip \U0001F3D6 2024 \U0001F600"_s, Theme::textFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        QVERIFY(!run.glyphIndexes().contains(0));
        families << run.rawFont().familyName();
    }
    QVERIFY2(families.contains(u"Noto Color Emoji"_s), qPrintable(families.join(u", "_s)));
    QVERIFY2(families.contains(u"Noto Sans"_s), qPrintable(families.join(u", "_s)));
}

void ControlsTest::writtenFilesArePrivate_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addRow("picture cache") << u"pictures"_s;
    QTest::addRow("picture cache of an earlier run") << u"older pictures"_s;
    QTest::addRow("download") << u"download"_s;
    QTest::addRow("playlist copy") << u"playlist"_s;
}

// Whatever the umask, what the program writes under the user's folders is the user's alone:
// files 0600, the folders it makes (parents included) 0700, and an older folder that others
// could read is closed.
void ControlsTest::writtenFilesArePrivate()
{
    QFETCH(QString, writer);
    struct Umask {
        mode_t before = ::umask(022);
        ~Umask() { ::umask(before); }
    } umask;
    QTemporaryDir dir;
    LoopbackHttpServer server;
    QVERIFY(server.start());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    server.setBody(u"/a.png"_s, png, "image/png");

    QStringList folders;
    QString file;
    if (writer.endsWith(u"pictures"_s)) {
        folders = QStringList{u"cache"_s, u"cache/Tarvix"_s, u"cache/Tarvix/images"_s};
        if (writer == u"older pictures"_s) {
            QVERIFY(QDir().mkpath(dir.filePath(folders.last())));
            QVERIFY(QFile::setPermissions(dir.filePath(folders.last()), QFileDevice::Permissions(0x7755)));
            folders = QStringList{folders.last()};
        }
        ImageCache::instance().clear();
        ImageCache::instance().setDiskCache(dir.filePath(folders.last()), 1 << 20);
        QObject context;
        bool loaded = false;
        ImageCache::instance().load(server.url(u"/a.png"_s), {}, QSize(8, 8), &context,
                                    [&](const QImage &shown) { loaded = !shown.isNull(); });
        QTRY_VERIFY(loaded);
        const QDir images(dir.filePath(folders.last()));
        QTRY_COMPARE(images.entryList(QDir::Files).size(), 1);
        file = images.filePath(images.entryList(QDir::Files).first());
        ImageCache::instance().setDiskCache({}, 0);
    } else if (writer == u"download"_s) {
        file = dir.filePath(u"a.png"_s);
        QObject context;
        std::optional<HttpResult> result;
        HttpClient::download(HttpRequest::get(server.url(u"/a.png"_s)), file, &context, {},
                             [&](const HttpResult &r) { result = r; });
        QTRY_VERIFY(result);
        QVERIFY(result->ok());
    } else {
        folders = QStringList{u"Documents"_s, u"Documents/m3ufiles"_s};
        const QString chosen = dir.filePath(u"chosen.m3u"_s);
        QFile list(chosen);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1/a.ts\n");
        list.close();
        file = dir.filePath(u"Documents/m3ufiles/a.m3u"_s);
        QVERIFY(PlaylistFile::writePrivateCopy(chosen, file));
    }
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(QFileInfo(file).permissions() & 0x7077, QFileDevice::Permissions(0x6000));
    for (const QString &folder : std::as_const(folders))
        QCOMPARE(QFileInfo(dir.filePath(folder)).permissions() & 0x7077, QFileDevice::Permissions(0x7000));
}

TARVIX_TEST_MAIN(ControlsTest)
#include "test_controls.moc"
