#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "controls/DialogBox.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "files/AudioPlayerPage.h"
#include "files/FileRow.h"
#include "files/FolderCard.h"
#include "files/FolderPickerPage.h"
#include "files/LibrarySettingPage.h"
#include "files/LocalFilesPage.h"
#include "core/SourceStore.h"
#include "files/PhotoSwiper.h"
#include "controls/RenamePage.h"
#include "files/Screens.h"
#include "player/MediaEngine.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "tool/Formatting.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

#include <cstdio>

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;

// The library sources screens, the folder picker and the local folder browser, driven by
// keys as a remote does, on real folders.
class FilesScreensTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addLocalFolderByPickerAndOpenIt();
    void localListingHidesWhatTheAreaHides();
    void renameAndDeleteByLongSelect();
    void switchReplacesTheRootPage();
    void missingFolderFromHomeStays();
    void failedListingShowsWhyAndRetries();
    void moviesListPhotosAndOpenTheViewer();
    void oddNamesShowOnOneLineAndPlay();
    void chineseTexts();

private:
    SourceStore sources() { return SourceStore(*Global::instance().pref); }
    LibrarySettingPage *openMoviesFromHome();
    LocalFilesPage *openRoot(const QString &path, const QString &type);
    QStringList shownNames(LocalFilesPage *page) const;
    void touch(const QString &relative);

    std::unique_ptr<MyApp> m_root;
    QTemporaryDir m_home;
    QString m_library;
};

void FilesScreensTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    // The folder picker starts in the home folder.
    qputenv("HOME", m_home.path().toUtf8());
    m_library = m_home.path() + u"/Media/my.videos"_s;
    QVERIFY(QDir().mkpath(m_library + u"/Season 1"_s));
    QVERIFY(QDir().mkpath(m_library + u"/Empty"_s));
    for (const auto *name : {"movie.mkv", "clip.MKV", "movie.en.srt", ".trailer.mp4", "notes.txt", "movie.srt.db", "B.mp4"})
        touch(u"Media/my.videos/"_s + QLatin1String(name));
    QVERIFY(QDir().mkpath(m_home.path() + u"/Other"_s));
    touch(u"Other/song.mp3"_s);
}

void FilesScreensTest::touch(const QString &relative)
{
    QFile f(m_home.path() + u'/' + relative);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
}

void FilesScreensTest::init()
{
    TestSupport::removeStore();
    m_root = TestSupport::startRoot();
}

void FilesScreensTest::cleanup()
{
    m_root.reset();
}

LibrarySettingPage *FilesScreensTest::openMoviesFromHome()
{
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    home->moviesTile()->setFocus();
    press(Qt::Key_Select);
    return qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
}

LocalFilesPage *FilesScreensTest::openRoot(const QString &path, const QString &type)
{
    const NetworkFolder source{.name = u"Lib"_s, .path = path, .protocol = NetworkFolder::localFolder, .type = type};
    Navigator::instance().open<Screen::LocalFolder>(BrowseFolder::root(source));
    auto *page = qobject_cast<LocalFilesPage *>(Navigator::instance().top());
    [&] { QTRY_VERIFY(page && page->loaded()); }();
    return page;
}

QStringList FilesScreensTest::shownNames(LocalFilesPage *page) const
{
    QStringList names;
    for (const auto &e : page->shown())
        names << e.name;
    return names;
}

// Movies with no source: the sources screen; the add dialog's "Local Folder" opens the picker,
// which goes two levels down by Select and returns the folder (a "." in its path kept);
// Select on the new tile stores it as current and opens its root browser in place.
void FilesScreensTest::addLocalFolderByPickerAndOpenIt()
{
    auto *movies = openMoviesFromHome();
    QVERIFY(movies);
    QTRY_COMPARE(focused(), movies->addButton());
    QCOMPARE(TestSupport::unnamedFocusables(movies), QStringList());
    press(Qt::Key_Select);
    auto *box = Navigator::instance().topOverlay()->findChild<DialogBox *>();
    QVERIFY(box);
    QStringList labels;
    for (auto *b : box->buttons())
        labels << b->text();
    QCOMPARE(labels, (QStringList{u"Webdav"_s, u"Emby"_s, u"Jellyfin"_s, u"Local Folder"_s}));
    box->buttons().last()->setFocus();
    press(Qt::Key_Select);
    FolderPickerPage *picker = nullptr;
    QTRY_VERIFY(picker = qobject_cast<FolderPickerPage *>(Navigator::instance().top()));
    QCOMPARE(picker->folder(), QDir::cleanPath(m_home.path()));
    QCOMPARE(picker->subFolders(), (QStringList{u"Media"_s, u"Other"_s}));
    QTRY_COMPARE(focused(), picker->list()->cellAt(0));
    press(Qt::Key_Down);   // ..
    press(Qt::Key_Down);   // Media
    press(Qt::Key_Select);
    QCOMPARE(picker->subFolders(), QStringList{u"my.videos"_s});
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(picker->folder(), QDir::cleanPath(m_library));
    QCOMPARE(picker->list()->currentIndex(), 0);
    press(Qt::Key_Select);   // Select This Folder
    QTRY_COMPARE(Navigator::instance().top(), movies);
    QCOMPARE(movies->sources().size(), 1);
    QCOMPARE(movies->sources().first().name, u"my.videos"_s);
    QCOMPARE(movies->sources().first().path, QDir::cleanPath(m_library));
    QCOMPARE(sources().sources(SourceStore::Area::Movie), movies->sources());
    QTRY_COMPARE(focused(), movies->list()->cellAt(0));

    press(Qt::Key_Select);
    LocalFilesPage *root = nullptr;
    QTRY_VERIFY(root = qobject_cast<LocalFilesPage *>(Navigator::instance().top()));
    QCOMPARE(Navigator::instance().depth(), 2);
    QCOMPARE(sources().current(SourceStore::Area::Movie), movies->sources().first());
    QCOMPARE(root->titleBar()->title(), u"my.videos"_s);
    QVERIFY(root->switchButton());
    QTRY_VERIFY(root->loaded());
    QTRY_COMPARE(focused(), root->list()->cellAt(0));
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));

    // The home tile now opens the current source directly.
    auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
    home->moviesTile()->setFocus();
    press(Qt::Key_Select);
    QTRY_VERIFY(qobject_cast<LocalFilesPage *>(Navigator::instance().top()));
}

// A Movies listing shows folders and videos whatever the case of their extension (clip.MKV
// too); hidden entries and other files are not shown; a sub-folder opens on top without a
// switch button, and an empty one says so.
void FilesScreensTest::localListingHidesWhatTheAreaHides()
{
    NetworkFolder source{.name = u"Lib"_s, .path = m_library, .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    Navigator::instance().open<Screen::LocalFolder>(BrowseFolder::root(source));
    auto *root = qobject_cast<LocalFilesPage *>(Navigator::instance().top());
    QVERIFY(root);
    QTRY_VERIFY(root->loaded());
    QStringList names = shownNames(root);
    names.sort();
    QCOMPARE(names, (QStringList{u"B.mp4"_s, u"Empty"_s, u"Season 1"_s, u"clip.MKV"_s, u"movie.mkv"_s}));
    QCOMPARE(root->entities().size(), 9);
    const int empty = int(root->shown().indexOf(*std::find_if(root->shown().begin(), root->shown().end(),
                                                               [](const FolderEntry &e) { return e.name == u"Empty"_s; })));
    root->list()->setCurrentIndex(empty);
    auto *row = qobject_cast<FileRow *>(root->list()->cellAt(empty));
    QVERIFY(row && !row->detail().isEmpty());   // a folder shows its date
    press(Qt::Key_Select);
    LocalFilesPage *sub = nullptr;
    QTRY_VERIFY((sub = qobject_cast<LocalFilesPage *>(Navigator::instance().top())) && sub != root);
    QVERIFY(!sub->switchButton());
    QTRY_VERIFY(sub->loaded());
    QVERIFY(sub->findChild<QLabel *>(u"emptyText"_s)->isVisible());
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), root);
    const int movie = int(std::find_if(root->shown().begin(), root->shown().end(),
                                       [](const FolderEntry &e) { return e.name == u"movie.mkv"_s; })
                          - root->shown().begin());
    // A file shows its size and its date.
    const QString date = formatDate(QFileInfo(root->shown().at(movie).path).lastModified());
    QVERIFY(!date.isEmpty());
    QCOMPARE(qobject_cast<FileRow *>(root->list()->ensureCell(movie))->detail(), u"10B   "_s + date);
}

// A long Select on a tile offers Rename and Delete; renaming keeps the current source as it
// was stored, deleting the last source removes the list from the store.
void FilesScreensTest::renameAndDeleteByLongSelect()
{
    NetworkFolder source{.name = u"Lib"_s, .path = m_library, .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    sources().saveSources(SourceStore::Area::Movie, {source});
    sources().setCurrent(SourceStore::Area::Movie, source);
    Navigator::instance().open<Screen::MoviesSources>();
    auto *movies = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
    QTRY_COMPARE(movies->sources().size(), 1);
    press(Qt::Key_Down);
    QCOMPARE(focused(), movies->list()->cellAt(0));
    TestSupport::hold(Qt::Key_Select, 800);
    auto *box = Navigator::instance().topOverlay()->findChild<DialogBox *>();
    QVERIFY(box);
    QCOMPARE(focused(), box->buttons().at(0));
    press(Qt::Key_Select);
    RenamePage *edit = nullptr;
    QTRY_VERIFY(edit = qobject_cast<RenamePage *>(Navigator::instance().top()));
    QCOMPARE(edit->nameRow()->text(), u"Lib"_s);
    edit->nameRow()->setText(u"   "_s);
    edit->saveButton()->click();
    QVERIFY(Toast::visibleTexts().contains(u"Name Can No Be Null"_s));
    edit->nameRow()->setText(u" Films "_s);
    edit->saveButton()->click();
    QTRY_COMPARE(Navigator::instance().top(), movies);
    QCOMPARE(sources().sources(SourceStore::Area::Movie).first().name, u"Films"_s);
    QCOMPARE(static_cast<QAbstractButton *>(movies->list()->cellAt(0))->text(), u"Films"_s);
    QCOMPARE(sources().current(SourceStore::Area::Movie)->name, u"Lib"_s);

    movies->list()->setCurrentIndex(0);
    TestSupport::hold(Qt::Key_Select, 800);
    box = Navigator::instance().topOverlay()->findChild<DialogBox *>();
    box->buttons().at(1)->click();
    QTRY_VERIFY(movies->sources().isEmpty());
    QVERIFY(!Global::instance().pref->contains(SettingsStore::storedKey(u"cachedNetworkFoldersMovie"_s)));
    QTRY_COMPARE(focused(), movies->addButton());
}

// SwitchLine on a root page opens the sources screen; choosing another source there stores
// it, closes the screen, and the root page is replaced by the new source's root; Back then
// leads to the screen below the old root.
void FilesScreensTest::switchReplacesTheRootPage()
{
    const NetworkFolder lib{.name = u"Lib"_s, .path = m_library, .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    const NetworkFolder other{.name = u"Other"_s, .path = m_home.path() + u"/Other"_s, .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    sources().saveSources(SourceStore::Area::Movie, {lib, other});
    Navigator::instance().open<Screen::LocalFolder>(BrowseFolder::root(lib));
    auto *root = qobject_cast<LocalFilesPage *>(Navigator::instance().top());
    QTRY_VERIFY(root->loaded());
    root->switchButton()->setFocus();
    press(Qt::Key_Select);
    LibrarySettingPage *movies = nullptr;
    QTRY_VERIFY(movies = qobject_cast<LibrarySettingPage *>(Navigator::instance().top()));
    QTRY_COMPARE(movies->sources().size(), 2);
    movies->list()->setCurrentIndex(1);
    press(Qt::Key_Select);
    LocalFilesPage *next = nullptr;
    QTRY_VERIFY((next = qobject_cast<LocalFilesPage *>(Navigator::instance().top())) && next != root);
    QCOMPARE(next->titleBar()->title(), u"Other"_s);
    QCOMPARE(Navigator::instance().depth(), 2);
    QCOMPARE(sources().current(SourceStore::Area::Movie), other);
    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
}

// A local source whose folder is gone, chosen from the home road: "Error, Folder Not Exist",
// the screen stays, the source is still made current.
void FilesScreensTest::missingFolderFromHomeStays()
{
    const NetworkFolder gone{.name = u"Gone"_s, .path = m_home.path() + u"/gone"_s, .protocol = NetworkFolder::localFolder, .type = NetworkFolder::movie};
    sources().saveSources(SourceStore::Area::Movie, {gone});
    auto *movies = openMoviesFromHome();
    QVERIFY(movies);
    QTRY_COMPARE(movies->sources().size(), 1);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QTRY_VERIFY(Toast::visibleTexts().contains(u"Error, Folder Not Exist"_s));
    QCOMPARE(Navigator::instance().top(), movies);
    QCOMPARE(sources().current(SourceStore::Area::Movie), gone);
}

// A folder that is gone shows why in place, with Retry focused, never "folder is empty";
// Retry lists it once it is back; Back leaves a failed page as any other.
void FilesScreensTest::failedListingShowsWhyAndRetries()
{
    const QString path = m_home.path() + u"/later"_s;
    QWidget *below = Navigator::instance().top();
    auto *page = openRoot(path, NetworkFolder::movie);
    QVERIFY(page);
    QVERIFY(page->failurePanel()->isVisible());
    QCOMPARE(page->failureReason(), u"This folder no longer exists."_s);
    QVERIFY(!page->findChild<QLabel *>(u"emptyText"_s)->isVisible());
    QTRY_COMPARE(focused(), page->retryButton());

    QVERIFY(QDir().mkpath(path));
    touch(u"later/film.mkv"_s);
    press(Qt::Key_Select);
    QTRY_COMPARE(shownNames(page), QStringList{u"film.mkv"_s});
    QVERIFY(!page->failurePanel()->isVisible());
    QTRY_COMPARE(focused(), page->list()->cellAt(0));

    QVERIFY(QDir(path).removeRecursively());
    auto *again = openRoot(path, NetworkFolder::movie);
    QTRY_COMPARE(focused(), again->retryButton());
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), page);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), below);
}

// The Movies area lists photos beside videos; choosing one opens the viewer on the folder's
// shown photos in the order shown (the hidden one left out).
void FilesScreensTest::moviesListPhotosAndOpenTheViewer()
{
    QTemporaryDir dir;
    const QString jpeg = MediaFixtures::instance().jpegPhoto();
    QVERIFY2(!jpeg.isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
    for (const QString &name : {u"photo 10.jpg"_s, u"photo 9.png"_s, u".hidden.jpg"_s})
        QVERIFY(QFile::copy(jpeg, dir.filePath(name)));
    QFile video(dir.filePath(u"film.mkv"_s));
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.close();
    auto *page = openRoot(dir.path(), NetworkFolder::movie);
    QCOMPARE(shownNames(page), (QStringList{u"film.mkv"_s, u"photo 9.png"_s, u"photo 10.jpg"_s}));
    QTRY_COMPARE(focused(), page->list()->cellAt(0));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    PhotoSwiper *viewer = nullptr;
    QTRY_VERIFY(viewer = qobject_cast<PhotoSwiper *>(Navigator::instance().top()));
    QCOMPARE(viewer->count(), 2);
    QCOMPARE(viewer->currentIndex(), 1);
    QTRY_VERIFY(viewer->loaded(1));
}

// A name that is not UTF-8 is listed with U+FFFD and plays by its real bytes; a name holding
// a newline is drawn on one line.
void FilesScreensTest::oddNamesShowOnOneLineAndPlay()
{
#ifndef Q_OS_UNIX
    QSKIP("file names are bytes on Unix only");
#endif
    QTemporaryDir dir;
    QFile wav(MediaFixtures::instance().audioOnly());
    QVERIFY2(wav.open(QIODevice::ReadOnly), qPrintable(MediaFixtures::instance().lastError()));
    const QByteArray bytes = wav.readAll();
    for (const QByteArray &name : {QByteArray("a tone.wav"), QByteArray("b \xff\xfe tone.wav"), QByteArray("c two\nlines.wav")}) {
        std::FILE *f = std::fopen((QFile::encodeName(dir.path()) + '/' + name).constData(), "wb");
        QVERIFY(f);
        QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f), size_t(bytes.size()));
        std::fclose(f);
    }
    auto *page = openRoot(dir.path(), NetworkFolder::music);
    QCOMPARE(page->shown().size(), 3);
    QStringList rows;
    for (int i = 0; i < 3; ++i)
        rows << qobject_cast<FileRow *>(page->list()->ensureCell(i))->text();
    QCOMPARE(rows, (QStringList{u"a tone.wav"_s, u"b \uFFFD\uFFFD tone.wav"_s, u"c two lines.wav"_s}));
    QVERIFY(qobject_cast<FileRow *>(page->list()->cellAt(1))->detail().startsWith(formatFileSize(bytes.size()) + u"   "_s));

    QTRY_COMPARE(focused(), page->list()->cellAt(0));
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    AudioPlayerPage *player = nullptr;
    QTRY_VERIFY(player = qobject_cast<AudioPlayerPage *>(Navigator::instance().top()));
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->duration().has_value(), 10000);
    QVERIFY(player->engine()->isOpened());
    // The toolkit cannot remove what it cannot name.
    std::remove((QFile::encodeName(dir.path()) + "/b \xff\xfe tone.wav").constData());
}

// In Chinese the browsing screens speak Chinese: the empty folder, a failed listing with its
// Retry, and the title of the WebDAV server pages.
void FilesScreensTest::chineseTexts()
{
    m_root.reset();
    Language::setChinese(true);
    const auto restore = qScopeGuard([] { Language::setChinese(false); });
    m_root = TestSupport::startRoot();
    auto *empty = openRoot(m_library + u"/Empty"_s, NetworkFolder::movie);
    QCOMPARE(empty->findChild<QLabel *>(u"emptyText"_s)->text(), u"文件夹为空"_s);
    auto *failed = openRoot(m_home.path() + u"/gone"_s, NetworkFolder::movie);
    QCOMPARE(failed->failureReason(), u"此文件夹已不存在。"_s);
    QCOMPARE(failed->retryButton()->text(), u"重试"_s);
    for (const bool list : {true, false}) {
        if (list)
            Navigator::instance().open<Screen::WebdavList>();
        else
            Navigator::instance().open<Screen::WebdavAdd>();
        QTRY_COMPARE(Navigator::instance().top()->findChild<TitleBar *>()->title(), u"Webdav 服务器"_s);
    }
}

TARVIX_TEST_MAIN(FilesScreensTest)
#include "test_files_screens.moc"
