#include "app/FileArgument.h"
#include "app/HomePage.h"
#include "app/MyApp.h"
#include "controls/DialogBox.h"
#include "controls/FocusButton.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "files/AudioPlayerPage.h"
#include "files/FileVideoPlayerPage.h"
#include "files/LocalFilesPage.h"
#include "files/NetworkFilesPage.h"
#include "files/PhotoSwiper.h"
#include "files/Screens.h"
#include "core/ResumePositions.h"
#include "player/ChoiceMenu.h"
#include "player/MediaEngine.h"
#include "player/OpenPlayers.h"
#include "player/ProgressSlider.h"
#include "player/VideoView.h"
#include "player/VideoDrawing.h"
#include "support/MediaFixtures.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "support/WebdavServer.h"
#include "tool/Formatting.h"
#include "tool/Global.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"
#include "tool/SubtitleText.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QScreen>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using TestSupport::focused;
using TestSupport::press;
using Menu = VideoPlayerPage::MenuKind;
using ScreenSteps::fileItem;

namespace {
const QString user = u"viewer"_s;
const QString password = u"p:ss wörd"_s;
const QString subtitleCue = u"Ça coûte déjà 5 €, señor"_s;
const QString chineseCue = u"这是中文字幕"_s;
// Too short for the encoding detector to name.
const QString oneLineCue = u"你好，世界"_s;

// A subtitle file whose first cue shows for the first ten minutes, with a few more cues
// after it, as a real file has: detectors need more than a dozen bytes.
QByteArray srt(const QString &cue, const QStringList &more)
{
    QString text = u"1\n00:00:00,000 --> 00:10:00,000\n"_s + cue + u"\n\n"_s;
    for (int i = 0; i < more.size(); ++i)
        text += u"%1\n00:1%2:00,000 --> 00:1%2:05,000\n%3\n\n"_s.arg(i + 2).arg(i).arg(more.at(i));
    return text.toUtf8();
}

QByteArray encoded(const QString &text, const char *encoding, bool bom = false)
{
    QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

} // namespace

// The file players as a user meets them: opened from a folder's choice, driven by keys, on
// the real engine with media made by ffmpeg, locally and from a real WebDAV server.
class PlayersTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void subtitleShownAndMenusByKeys();
    void fileArgumentPlaysItsFolder();
    void fileArgumentMissingShowsError();
    void stepsGroupIntoOneSeekAndResume();
    void completionMovesOnAndClosesAfterTheLast();
    void playStateAndTimeFollowTheEngine();
    void displayStaysAwakeWhileAPicturePlays();
    void subtitleRisesAboveTheOverlay();
    void oversizedSubtitleIsNotShown_data();
    void oversizedSubtitleIsNotShown();
    void localOneLineGbkSubtitle();
    void menusInChinese();
    void noSoundOutputIsNamed();
    void audioPlayStateFollowsTheEngine();
    void audioHeldStepsGroupAndOutsidePauseShows();
    void unplayableFileSaysSo();
    void fromTheLocalBrowserAndBack();
    void fullScreenFromTheOverlay();
    void fromTheWebdavBrowser();
    void webdavSubtitles_data();
    void webdavSubtitles();
    void audioLoopsAndWraps();
    void photosByKeyRelease();
    void webdavPhotoShowsSpinnerUntilLoaded();
    void photosThatCannotBeShownSaySo();
    void handedOverFileEndsThePlayingOne();
    void keysStayOnAVisibleControl();
    void sideMenuClosesWithItsItem();
    void closedMenuIsRedrawn_data();
    void closedMenuIsRedrawn();

private:
    QString copy(const QString &from, const QString &name);
    template<typename P, typename S>
    P *open(const FileChoice &choice);
    void waitForPlaying(MediaEngine *engine);
    bool menuShown() const;
    ChoiceMenu *menu() const;
    void pressTimes(int key, int times);
    QMap<QString, QString> basicAuth() const;

    std::unique_ptr<MyApp> m_root;
    QTemporaryDir m_dir;
    QTemporaryDir m_davRoot;
    WebdavServer m_dav;
    bool m_davUp = false;
};

void PlayersTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    auto &f = MediaFixtures::instance();
    QVERIFY2(!f.longVideo().isEmpty(), qPrintable(f.lastError()));
    QVERIFY2(!f.multiTrack().isEmpty(), qPrintable(f.lastError()));
    QVERIFY2(!f.mp3Audio().isEmpty(), qPrintable(f.lastError()));
    QVERIFY2(!f.longMp3Audio().isEmpty(), qPrintable(f.lastError()));
    QVERIFY2(!f.jpegPhoto().isEmpty(), qPrintable(f.lastError()));

    // The WebDAV folder: a long video and its subtitle in several encodings, and a photo.
    const QDir dav(m_davRoot.path());
    QVERIFY(QFile::copy(f.longVideo(), dav.filePath(u"film.mp4"_s)));
    QVERIFY(QFile::copy(f.jpegPhoto(), dav.filePath(u"photo 1.jpg"_s)));
    const QStringList chinese{u"你好，今天天气怎么样？"_s, u"我们下午去公园散步吧。"_s, u"好的，我先把工作做完。"_s};
    const QStringList western{u"Où est la gare, s'il vous plaît ?"_s, u"C'est à côté du café, près de l'hôtel."_s,
                              u"¿Dónde está el señor García? Está en el jardín."_s};
    const QList<std::pair<QString, QByteArray>> subtitles{
        {u"utf8.srt"_s, srt(subtitleCue, western)},
        {u"gbk.srt"_s, encoded(QString::fromUtf8(srt(chineseCue, chinese)), "GBK")},
        {u"utf16.srt"_s, encoded(QString::fromUtf8(srt(chineseCue, chinese)), "UTF-16LE", true)},
        {u"cp1252.srt"_s, encoded(QString::fromUtf8(srt(subtitleCue, western)), "windows-1252")},
        {u"gbk line.srt"_s, encoded(QString::fromUtf8(srt(oneLineCue, {})), "GBK")}};
    for (const auto &[name, bytes] : subtitles) {
        QFile file(dav.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    m_davUp = WebdavServer::rcloneAvailable() && m_dav.start(m_davRoot.path(), user, password, u"/dav"_s);
}

void PlayersTest::init()
{
    TestSupport::removeStore();
    Global::instance().init();
    m_root = TestSupport::startRoot();
}

void PlayersTest::cleanup()
{
    m_root.reset();
}

QString PlayersTest::copy(const QString &from, const QString &name)
{
    const QString to = QDir(m_dir.path()).filePath(name);
    if (!QFile::exists(to))
        QFile::copy(from, to);
    return to;
}

template<typename P, typename S>
P *PlayersTest::open(const FileChoice &choice)
{
    return ScreenSteps::openFiles<P, S>(choice);
}

void PlayersTest::waitForPlaying(MediaEngine *engine)
{
    QTRY_VERIFY_WITH_TIMEOUT(engine->isPlaying(), 10000);
}

bool PlayersTest::menuShown() const
{
    return menu() != nullptr;
}

ChoiceMenu *PlayersTest::menu() const
{
    Overlay *o = Navigator::instance().topOverlay();
    return o ? qobject_cast<ChoiceMenu *>(o->content()) : nullptr;
}

void PlayersTest::pressTimes(int key, int times)
{
    for (int i = 0; i < times; ++i)
        press(key);
}

QMap<QString, QString> PlayersTest::basicAuth() const
{
    return {{u"Authorization"_s, u"Basic "_s + (user + u':' + password).toUtf8().toBase64()}};
}

// A video with an embedded subtitle and two subtitle files: the first file shows from the
// start; two seconds later the menus list "Off", the engine's tracks without "auto" and "no",
// then the files, the first file in blue, and the audio tracks by language and title; Select,
// the arrows and Select choose another file, no subtitle, a speed, and choosing the entry in
// blue only hides the overlay.
void PlayersTest::subtitleShownAndMenusByKeys()
{
    auto &f = MediaFixtures::instance();
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"Film.mkv"_s, f.multiTrack(),
                         {{u"Film.srt"_s, f.srtFile()}, {u"Film.ass"_s, f.assFile()}})};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isOpened(), 10000);
    // Paused at once, so that the three seconds of the file do not run out meanwhile.
    press(Qt::Key_MediaPause);
    QTRY_VERIFY(!player->playingFlag());
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), u"external srt line"_s, 5000);
    QCOMPARE(player->menuEntries(Menu::Subtitles), QStringList{u"Default"_s});
    QTRY_COMPARE_WITH_TIMEOUT(player->menuEntries(Menu::Subtitles),
                              (QStringList{u"Off"_s, u"Chinese"_s, u"Film.srt"_s, u"Film.ass"_s}), 5000);
    QCOMPARE(player->menuCurrent(Menu::Subtitles), 2);
    QCOMPARE(player->menuEntries(Menu::Audios), (QStringList{u"English · Main"_s, u"Japanese · Commentary"_s}));
    QCOMPARE(player->menuEntries(Menu::Episodes), QStringList{u"1 Film.mkv"_s});
    QCOMPARE(player->menuEntries(Menu::Speed), (QStringList{u"1.0x"_s, u"1.5x"_s, u"2.0x"_s}));
    QCOMPARE(player->menuEntries(Menu::Resolution), QStringList{u"Default · 320×240"_s});
    QCOMPARE(player->menuEntries(Menu::PassThrough), QStringList{u"auto"_s});

    QVERIFY(!player->overlayShown());
    QCOMPARE(focused(), player);
    press(Qt::Key_Select);
    QVERIFY(player->overlayShown());
    QCOMPARE(focused(), player->playButton());
    QCOMPARE(player->titleText(), u"Film.mkv"_s);
    // Play, forward, Episodes, Resolution, Speed, Subtitles.
    pressTimes(Qt::Key_Right, 5);
    QCOMPARE(focused(), player->menuButton(Menu::Subtitles));
    press(Qt::Key_Select);
    QVERIFY(menuShown());
    QCOMPARE(menu()->current(), 2);
    QCOMPARE(menu()->list()->currentIndex(), 2);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QVERIFY(!menuShown());
    QVERIFY(!player->overlayShown());
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), u"external ass line"_s, 5000);
    QCOMPARE(player->menuCurrent(Menu::Subtitles), 3);

    // "Off": no subtitle at all, until one is chosen again.
    press(Qt::Key_Select);
    pressTimes(Qt::Key_Right, 5);
    press(Qt::Key_Select);
    pressTimes(Qt::Key_Up, 3);
    press(Qt::Key_Select);
    QCOMPARE(player->menuCurrent(Menu::Subtitles), 0);
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->selectedSubtitleTrack(), u"no"_s, 5000);
    QCOMPARE(player->engine()->subtitleText(), QString());
    press(Qt::Key_Select);
    pressTimes(Qt::Key_Right, 5);
    press(Qt::Key_Select);
    QCOMPARE(menu()->current(), 0);
    pressTimes(Qt::Key_Down, 3);
    press(Qt::Key_Select);
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), u"external ass line"_s, 5000);
    QCOMPARE(player->menuCurrent(Menu::Subtitles), 3);

    // The embedded track, chosen by its engine identifier.
    press(Qt::Key_Select);
    QCOMPARE(focused(), player->playButton());
    pressTimes(Qt::Key_Right, 5);
    press(Qt::Key_Select);
    pressTimes(Qt::Key_Up, 2);
    press(Qt::Key_Select);
    QCOMPARE(player->menuCurrent(Menu::Subtitles), 1);
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->selectedSubtitleTrack(), player->trackEntries().subtitles.at(0).id, 5000);

    // Speed 1.5x, then the entry in blue again: only the overlay goes.
    press(Qt::Key_Select);
    pressTimes(Qt::Key_Right, 4);
    QCOMPARE(focused(), player->menuButton(Menu::Speed));
    press(Qt::Key_Select);
    QCOMPARE(menu()->current(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(player->rate(), 1.5);
    QTRY_COMPARE(player->engine()->rate(), 1.5);
    press(Qt::Key_Select);
    pressTimes(Qt::Key_Right, 4);
    press(Qt::Key_Select);
    QCOMPARE(menu()->current(), 1);
    press(Qt::Key_Select);
    QVERIFY(!player->overlayShown());
    QCOMPARE(player->rate(), 1.5);

    // A menu closed by Back changes nothing and leaves the overlay up.
    press(Qt::Key_Select);
    pressTimes(Qt::Key_Right, 6);
    QCOMPARE(focused(), player->menuButton(Menu::Audios));
    press(Qt::Key_Select);
    QVERIFY(menuShown());
    press(Qt::Key_Escape);
    QVERIFY(!menuShown());
    QVERIFY(player->overlayShown());
    QCOMPARE(player->menuCurrent(Menu::Audios), 0);
}

// Resumed at a remembered position, three Right presses a second apart show three targets
// 15 s apart, the display never falls back meanwhile, and the engine seeks once, to the
// last, about 2.1 s after the last press. Back hides the overlay, then leaves; the place is
// remembered and offered again, and declining plays from the beginning.
void PlayersTest::stepsGroupIntoOneSeekAndResume()
{
    const QString path = copy(MediaFixtures::instance().longVideo(), u"long.mp4"_s);
    ResumePositions(*Global::instance().pref).remember(path, 30, 110);
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"long.mp4"_s, path)};

    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    auto *box = qobject_cast<DialogBox *>(Navigator::instance().topOverlay()->content());
    QVERIFY(box);
    QCOMPARE(box->buttons().size(), 2);
    QCOMPARE(box->buttons().at(0)->text(), u"Play from the beginning"_s);
    QCOMPARE(box->buttons().at(1)->text(), u"Play from 00:30"_s);
    QCOMPARE(focused(), box->buttons().at(1));
    press(Qt::Key_Select);
    QTRY_VERIFY_WITH_TIMEOUT(player->timeline().positionSeconds() >= 30, 10000);
    QVERIFY(player->timeline().positionSeconds() < 40);
    press(Qt::Key_MediaPause);
    QTRY_VERIFY(!player->engine()->isPlaying());
    const int start = player->timeline().positionSeconds();

    QSignalSpy seeks(player->engine(), &MediaEngine::seekFinished);
    QElapsedTimer sinceLast;
    for (int i = 1; i <= 3; ++i) {
        // Started before the press, which records the request: the seek may follow 2 s after it.
        sinceLast.start();
        press(Qt::Key_Right);
        QVERIFY(player->overlayShown());
        QCOMPARE(focused(), player->progressBar());
        QCOMPARE(player->timeline().positionSeconds(), start + 15 * i);
        QCOMPARE(player->timeText(), durationFomat(std::chrono::seconds(start + 15 * i)) + u"/01:50"_s);
        if (i < 3)
            QTest::qWait(1000);   // the user's pace
    }
    QCOMPARE(seeks.count(), 0);   // and none until the quiet time has passed, below
    QCOMPARE(player->timeline().positionSeconds(), start + 45);
    QTRY_COMPARE_WITH_TIMEOUT(seeks.count(), 1, 5000);
    QVERIFY2(sinceLast.elapsed() >= SeekTimeline::quietMs, qPrintable(QString::number(sinceLast.elapsed())));
    QCOMPARE(seeks.at(0).at(1).toBool(), true);
    QVERIFY(qAbs(player->engine()->position()->count() - (start + 45) * 1000) < 1500);
    QTest::qWait(200);
    QCOMPARE(seeks.count(), 1);

    // Back: the overlay first, then the player.
    press(Qt::Key_Escape);
    QVERIFY(!player->overlayShown());
    QCOMPARE(Navigator::instance().top(), player);
    QCOMPARE(focused(), player);
    QPointer<FileVideoPlayerPage> gone(player);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
    QCOMPARE(ResumePositions(*Global::instance().pref).positionOf(path), std::optional<int>(start + 45));

    // Offered again; declined.
    player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    box = qobject_cast<DialogBox *>(Navigator::instance().topOverlay()->content());
    QVERIFY(box);
    QCOMPARE(box->buttons().at(1)->text(), u"Play from "_s + durationFomat(std::chrono::seconds(start + 45)));
    press(Qt::Key_Up);
    press(Qt::Key_Select);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->timeline().positionSeconds() >= 1, 5000);
    QVERIFY(player->timeline().positionSeconds() < 10);
    Navigator::instance().remove(player);

    // Dismissing the offer plays nothing and goes back.
    player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    gone = player;
    QVERIFY(Navigator::instance().topOverlay());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
}

// Two videos: Next moves on at once, the end of the last closes the player; the title follows.
void PlayersTest::completionMovesOnAndClosesAfterTheLast()
{
    const QString a = copy(MediaFixtures::instance().videoWithAudio(), u"a.mp4"_s);
    const QString b = copy(MediaFixtures::instance().videoWithAudio(), u"b.mp4"_s);
    const QString c = copy(MediaFixtures::instance().videoWithAudio(), u"c.mp4"_s);
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"a.mp4"_s, a), fileItem(u"b.mp4"_s, b), fileItem(u"c.mp4"_s, c)};
    choice.index = 0;
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    press(Qt::Key_MediaNext);
    QCOMPARE(player->currentIndex(), 1);
    QCOMPARE(player->titleText(), u"b.mp4"_s);
    QTRY_COMPARE_WITH_TIMEOUT(player->currentIndex(), 2, 10000);
    QCOMPARE(player->titleText(), u"c.mp4"_s);
    QPointer<FileVideoPlayerPage> gone(player);
    QTRY_VERIFY_WITH_TIMEOUT(!gone, 10000);
    QVERIFY(Navigator::instance().top() != nullptr);
    // Watched to the end: nothing to resume.
    QCOMPARE(ResumePositions(*Global::instance().pref).positionOf(c), std::nullopt);
}

// Paused, then another episode: the button shows Pause again as soon as the new video plays,
// and the time starts from 00:00 with the new video's duration, never the old one's. A step
// still pending when the episode changes is not carried over to the new video.
void PlayersTest::playStateAndTimeFollowTheEngine()
{
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"long.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"state-long.mp4"_s)),
                    fileItem(u"short.mp4"_s, copy(MediaFixtures::instance().videoWithAudio(), u"state-short.mp4"_s)),
                    fileItem(u"long 2.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"state-long2.mp4"_s))};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    QTRY_VERIFY_WITH_TIMEOUT(player->timeline().positionSeconds() >= 1, 10000);
    QCOMPARE(player->timeline().durationText(), u"01:50"_s);

    // Pause by the button.
    press(Qt::Key_Select);
    QCOMPARE(focused(), player->playButton());
    QCOMPARE(player->playButton()->glyph(), Icons::pause);
    press(Qt::Key_Select);
    QTRY_VERIFY(!player->engine()->isPlaying());
    QTRY_COMPARE(player->playButton()->glyph(), Icons::playArrow);
    QVERIFY(!player->playingFlag());

    // Episodes: the second entry.
    pressTimes(Qt::Key_Right, 2);
    QCOMPARE(focused(), player->menuButton(Menu::Episodes));
    press(Qt::Key_Select);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(player->currentIndex(), 1);
    QCOMPARE(player->timeline().positionText(), u"00:00"_s);
    QCOMPARE(player->timeText(), u"00:00/00:00"_s);
    QTRY_COMPARE_WITH_TIMEOUT(player->timeline().durationText(), u"00:03"_s, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 10000);
    QTRY_COMPARE(player->playButton()->glyph(), Icons::pause);
    QVERIFY(player->playingFlag());

    // A step, then at once the next episode: the new one is not moved to the old target.
    press(Qt::Key_Left);
    QVERIFY(player->timeline().seeking());
    press(Qt::Key_MediaNext);
    QCOMPARE(player->currentIndex(), 2);
    QSignalSpy seeks(player->engine(), &MediaEngine::seekFinished);
    QTest::qWait(SeekTimeline::groupDelayMs + 300);
    QCOMPARE(seeks.count(), 0);
    QVERIFY(!player->timeline().seeking());
    QTRY_COMPARE_WITH_TIMEOUT(player->timeText().section(u'/', 1), u"01:50"_s, 10000);
}

// The player keeps the display awake while its picture plays and shows; sound alone does not.
void PlayersTest::displayStaysAwakeWhileAPicturePlays()
{
    FileChoice video;
    video.kind = FileKinds::FileKind::Video;
    video.items = {fileItem(u"long.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"awake-long.mp4"_s))};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(video);
    QVERIFY(player);
    waitForPlaying(player->engine());
    QVERIFY(player->keepsDisplayAwake());
    press(Qt::Key_MediaPause);
    QTRY_VERIFY(!player->engine()->isPlaying());
    QVERIFY(!player->keepsDisplayAwake());
    press(Qt::Key_MediaPlay);
    QTRY_VERIFY(player->keepsDisplayAwake());
    player->view()->hide();
    QVERIFY(!player->keepsDisplayAwake());
    player->view()->show();
    QVERIFY(player->keepsDisplayAwake());

    FileChoice audio;
    audio.kind = FileKinds::FileKind::Audio;
    audio.items = {fileItem(u"one.mp3"_s, copy(MediaFixtures::instance().mp3Audio(), u"awake.mp3"_s))};
    auto *music = open<AudioPlayerPage, Screen::AudioPlayer>(audio);
    QVERIFY(music);
    QTRY_VERIFY_WITH_TIMEOUT(music->engine()->isPlaying(), 10000);
    QVERIFY(!music->keepsDisplayAwake());
}

// While the overlay shows, the subtitle is drawn above its bottom strip, and back near the
// bottom edge once it hides.
void PlayersTest::subtitleRisesAboveTheOverlay()
{
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"long.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"sub-long.mp4"_s),
                         {{u"long.srt"_s, MediaFixtures::instance().srtFile()}})};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    VideoView *view = player->view();
    auto *strip = player->findChild<QWidget *>(u"overlayBottom"_s);
    QVERIFY(strip);
    const auto subtitleBottom = [view] { return view->height() - view->subtitleBottomMargin(); };
    const auto stripTop = [view, strip] { return view->mapFromGlobal(strip->mapToGlobal(QPoint(0, 0))).y(); };
    QVERIFY(view->subtitleBottomMargin() > 0);
    QVERIFY(subtitleBottom() > stripTop());
    press(Qt::Key_Select);
    QVERIFY(player->overlayShown());
    QVERIFY2(subtitleBottom() <= stripTop(), qPrintable(u"%1 > %2"_s.arg(subtitleBottom()).arg(stripTop())));
    QVERIFY(subtitleBottom() > stripTop() - view->height() / 5);
    // Still so after the window changes size.
    m_root->resize(m_root->size() + QSize(200, 120));
    QTRY_VERIFY(subtitleBottom() <= stripTop());
    QVERIFY(subtitleBottom() > stripTop() - view->height() / 5);

    press(Qt::Key_Escape);
    QVERIFY(!player->overlayShown());
    QVERIFY(view->subtitleBottomMargin() > 0);
    QVERIFY(subtitleBottom() > stripTop());
}

// A local subtitle of one GBK line shows its Chinese, not the Latin-1 the engine would read.
void PlayersTest::localOneLineGbkSubtitle()
{
    const QString path = QDir(m_dir.path()).filePath(u"line.srt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encoded(QString::fromUtf8(srt(oneLineCue, {})), "GBK"));
    file.close();
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"film.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"line.mp4"_s), {{u"line.srt"_s, path}})};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), oneLineCue, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(player->menuEntries(Menu::Subtitles), (QStringList{u"Off"_s, u"line.srt"_s}), 5000);
}

void PlayersTest::oversizedSubtitleIsNotShown_data()
{
    QTest::addColumn<bool>("webdav");
    QTest::addRow("local") << false;
    QTest::addRow("webdav") << true;
}

// A subtitle file over the bound is not loaded, locally or from WebDAV: the video plays with
// no subtitle and no message, "Off" current, as for a subtitle that cannot be read.
void PlayersTest::oversizedSubtitleIsNotShown()
{
    QFETCH(bool, webdav);
    if (webdav && !m_davUp)
        QSKIP(qPrintable(u"no WebDAV server: "_s + m_dav.lastError()));
    // A real subtitle file, just over the bound: its first cue shows at once.
    const QString name = u"huge.srt"_s;
    const QString path = QDir(webdav ? m_davRoot.path() : m_dir.path()).filePath(name);
    if (!QFile::exists(path)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,000 --> 00:10:00,000\nhuge subtitle line\n\n");
        for (int i = 2; file.size() <= SubtitleText::maxBytes; ++i)
            file.write(u"%1\n00:20:00,000 --> 00:20:01,000\nfiller line number %1\n\n"_s.arg(i).toUtf8());
    }
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    if (webdav) {
        choice.items = {fileItem(u"film.mp4"_s, m_dav.address() + u"/film.mp4"_s, {{name, m_dav.address() + u'/' + name}})};
        choice.headers = basicAuth();
    } else {
        choice.items = {fileItem(u"film.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"huge.mp4"_s), {{name, path}})};
    }
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    QTRY_VERIFY_WITH_TIMEOUT(player->menuEntries(Menu::Subtitles).contains(name), 10000);
    // The engine takes seconds to read a file this size: give it that long to show it.
    QVERIFY(!QTest::qWaitFor([player] { return !player->engine()->subtitleText().isEmpty(); }, 8000));
    QCOMPARE(player->engine()->selectedSubtitleTrack(), u"no"_s);
    QCOMPARE(player->engine()->subtitleText(), QString());
    QCOMPARE(player->menuEntries(Menu::Subtitles), (QStringList{u"Off"_s, name}));
    QCOMPARE(player->menuCurrent(Menu::Subtitles), 0);
    QVERIFY(player->engine()->isPlaying());
    QVERIFY(Toast::visibleTexts().isEmpty());
}

// The player's menus in Chinese: "Off", the audio tracks' languages and the pass-through
// entry are Chinese too.
void PlayersTest::menusInChinese()
{
    Language::setChinese(true);
    const auto english = qScopeGuard([] { Language::setChinese(false); });
    m_root.reset();
    m_root = TestSupport::startRoot();
    auto &f = MediaFixtures::instance();
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"Film.mkv"_s, f.multiTrack(), {{u"Film.srt"_s, f.srtFile()}})};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isOpened(), 10000);
    press(Qt::Key_MediaPause);
    QTRY_COMPARE_WITH_TIMEOUT(player->menuEntries(Menu::Subtitles),
                              (QStringList{u"关闭"_s, u"Chinese"_s, u"Film.srt"_s}), 5000);
    QCOMPARE(player->menuEntries(Menu::Audios), (QStringList{u"英语 · Main"_s, u"日语 · Commentary"_s}));
    QCOMPARE(player->menuEntries(Menu::PassThrough), QStringList{u"自动"_s});
    QCOMPARE(player->menuEntries(Menu::Resolution), QStringList{u"默认 · 320×240"_s});
}

// Without a sound device the music player says that no sound output could be opened, rather
// than a bare "error"; a video plays on, silent.
void PlayersTest::noSoundOutputIsNamed()
{
    const QString saved = Global::instance().audioOutput;
    Global::instance().audioOutput = u"no-such-sound-device"_s;
    const auto restore = qScopeGuard([saved] { Global::instance().audioOutput = saved; });
    const QString message = u"No sound output could be opened"_s;

    FileChoice video;
    video.kind = FileKinds::FileKind::Video;
    video.items = {fileItem(u"long.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"silent.mp4"_s))};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(video);
    QVERIFY(player);
    waitForPlaying(player->engine());
    QCOMPARE(player->message(), QString());
    Navigator::instance().remove(player);

    FileChoice audio;
    audio.kind = FileKinds::FileKind::Audio;
    audio.items = {fileItem(u"one.mp3"_s, copy(MediaFixtures::instance().mp3Audio(), u"silent.mp3"_s))};
    auto *music = open<AudioPlayerPage, Screen::AudioPlayer>(audio);
    QVERIFY(music);
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().contains(message), 10000);
    QVERIFY(!Toast::visibleTexts().contains(u"error"_s));
    QVERIFY(!music->playingFlag());
    QCOMPARE(music->playButton()->glyph(), Icons::playArrow);
}

// The audio player's button shows what the engine does: Play for a track that cannot be
// played, Pause once the next one plays, also after a pause.
void PlayersTest::audioPlayStateFollowsTheEngine()
{
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Audio;
    choice.items = {fileItem(u"broken.mp3"_s, copy(MediaFixtures::instance().notMedia(), u"broken.mp3"_s)),
                    fileItem(u"one.mp3"_s, copy(MediaFixtures::instance().mp3Audio(), u"state.mp3"_s))};
    auto *player = open<AudioPlayerPage, Screen::AudioPlayer>(choice);
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(Toast::visibleTexts().contains(u"error"_s), 10000);
    QCOMPARE(player->playButton()->glyph(), Icons::playArrow);
    QVERIFY(!player->playingFlag());

    press(Qt::Key_MediaNext);
    QCOMPARE(player->queue().index(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 10000);
    QTRY_COMPARE(player->playButton()->glyph(), Icons::pause);
    press(Qt::Key_MediaPause);
    QTRY_COMPARE(player->playButton()->glyph(), Icons::playArrow);
    press(Qt::Key_MediaPrevious);
    press(Qt::Key_MediaNext);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->isPlaying(), 10000);
    QTRY_COMPARE(player->playButton()->glyph(), Icons::pause);
}

// On the audio player's bar a held Right shows each step at once, and the engine seeks once,
// to the last target, after the quiet time, as in the video players. A pause and a play made
// outside the player (on the engine itself) show on the play/pause button.
void PlayersTest::audioHeldStepsGroupAndOutsidePauseShows()
{
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Audio;
    choice.items = {fileItem(u"long.mp3"_s, copy(MediaFixtures::instance().longMp3Audio(), u"long.mp3"_s))};
    auto *player = open<AudioPlayerPage, Screen::AudioPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    QTRY_VERIFY_WITH_TIMEOUT(player->timeline().positionSeconds() >= 1, 10000);
    QCOMPARE(player->durationText(), u"01:50"_s);
    QCOMPARE(player->playButton()->glyph(), Icons::pause);

    player->engine()->pause();
    QTRY_COMPARE(player->playButton()->glyph(), Icons::playArrow);
    QCOMPARE(player->playButton()->accessibleName(), u"Play"_s);
    QVERIFY(!player->playingFlag());
    const int start = player->timeline().positionSeconds();

    player->slider()->setFocus();
    QTRY_COMPARE(focused(), player->slider());
    QSignalSpy seeks(player->engine(), &MediaEngine::seekFinished);
    TestSupport::hold(Qt::Key_Right, 1000);
    const int target = player->timeline().positionSeconds();
    QVERIFY2(target >= start + 3 * SeekTimeline::stepSeconds, qPrintable(QString::number(target - start)));
    QCOMPARE((target - start) % SeekTimeline::stepSeconds, 0);
    QCOMPARE(player->positionText(), durationFomat(std::chrono::seconds(target)));
    QCOMPARE(seeks.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(seeks.count(), 1, 5000);
    QCOMPARE(seeks.at(0).at(1).toBool(), true);
    QVERIFY(qAbs(player->engine()->position()->count() - target * 1000) < 1500);
    QTest::qWait(200);
    QCOMPARE(seeks.count(), 1);

    player->engine()->play();
    QTRY_COMPARE(player->playButton()->glyph(), Icons::pause);
    QCOMPARE(player->playButton()->accessibleName(), u"Pause"_s);
}

void PlayersTest::unplayableFileSaysSo()
{
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"broken.mp4"_s, MediaFixtures::instance().notMedia())};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    QTRY_COMPARE_WITH_TIMEOUT(player->message(), u"This file cannot be played"_s, 10000);
    QVERIFY(!player->spinnerShown());
    QCOMPARE(Navigator::instance().top(), player);
}

// Select on a video of a local folder opens the player with the folder's videos and the
// video's subtitle; Back returns to the folder with its row focused.
void PlayersTest::fromTheLocalBrowserAndBack()
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QVERIFY(QFile::copy(MediaFixtures::instance().longVideo(), dir.filePath(u"b.mp4"_s)));
    QVERIFY(QFile::copy(MediaFixtures::instance().longVideo(), dir.filePath(u"a.mp4"_s)));
    QVERIFY(QFile::copy(MediaFixtures::instance().srtFile(), dir.filePath(u"a.srt"_s)));
    NetworkFolder source;
    source.protocol = u"LocalFolder"_s;
    source.name = u"Films"_s;
    source.path = folder.path();
    source.type = NetworkFolder::movie;
    QVERIFY(Navigator::instance().open<Screen::LocalFolder>(BrowseFolder::root(source)));
    auto *browser = qobject_cast<LocalFilesPage *>(Navigator::instance().top());
    QVERIFY(browser);
    QTRY_VERIFY_WITH_TIMEOUT(browser->loaded(), 5000);
    int row = -1;
    for (int i = 0; i < browser->shown().size(); ++i) {
        if (browser->shown().at(i).name == u"b.mp4"_s)
            row = i;
    }
    QVERIFY(row >= 0);
    browser->list()->setCurrentIndex(row);
    QTRY_COMPARE(focused(), browser->list()->cellAt(row));
    press(Qt::Key_Select);
    auto *player = qobject_cast<FileVideoPlayerPage *>(Navigator::instance().top());
    QVERIFY(player);
    QCOMPARE(player->menuEntries(Menu::Episodes), (QStringList{u"1 a.mp4"_s, u"2 b.mp4"_s}));
    QCOMPARE(player->currentIndex(), 1);
    waitForPlaying(player->engine());
    // b.mp4 has no subtitle of its own; a.mp4's is offered with a.mp4.
    QCOMPARE(player->engine()->subtitleText(), QString());
    press(Qt::Key_MediaPrevious);
    QCOMPARE(player->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), u"external srt line"_s, 10000);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), browser);
}

// In full screen the title bar goes and the overlay's top strip has a full-screen button,
// reached by the arrows; it leaves full screen and hides the overlay. Escape in full screen
// leaves full screen and keeps the player.
void PlayersTest::fullScreenFromTheOverlay()
{
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"long.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"full.mp4"_s))};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    player->titleBar()->maximiseButton()->click();
    QTRY_VERIFY(m_root->isFullScreen());
    QTRY_VERIFY(!player->titleBar()->isVisible());
    player->setFocus();
    press(Qt::Key_Select);
    QVERIFY(player->overlayShown());
    press(Qt::Key_Up);
    QCOMPARE(focused(), player->progressBar());
    press(Qt::Key_Up);
    auto *button = qobject_cast<IconButton *>(focused());
    QVERIFY(button);
    QCOMPARE(button->objectName(), u"overlayFullScreen"_s);
    press(Qt::Key_Select);
    QTRY_VERIFY(!m_root->isFullScreen());
    QVERIFY(!player->overlayShown());
    QTRY_VERIFY(player->titleBar()->isVisible());

    player->titleBar()->maximiseButton()->click();
    QTRY_VERIFY(m_root->isFullScreen());
    player->setFocus();
    press(Qt::Key_Escape);
    QTRY_VERIFY(!m_root->isFullScreen());
    QCOMPARE(Navigator::instance().top(), player);
}

// A video and a photo chosen in the WebDAV browser play with the server's Basic
// authorization, which the browser hands over.
void PlayersTest::fromTheWebdavBrowser()
{
    if (!m_davUp)
        QSKIP(qPrintable(u"no WebDAV server: "_s + m_dav.lastError()));
    const NetworkFolder source{.name = u"Box"_s, .networkAddress = m_dav.address(), .path = QString(),
                               .userName = user, .password = password, .protocol = NetworkFolder::webdav,
                               .type = u"All"_s};
    QVERIFY(Navigator::instance().open<Screen::NetworkFolder>(BrowseFolder::root(source)));
    auto *browser = qobject_cast<NetworkFilesPage *>(Navigator::instance().top());
    QVERIFY(browser);
    QTRY_VERIFY_WITH_TIMEOUT(browser->loaded(), 10000);
    const auto choose = [browser](const QString &name) {
        for (int i = 0; i < browser->shown().size(); ++i) {
            if (browser->shown().at(i).name == name) {
                browser->list()->setCurrentIndex(i);
                if (!QTest::qWaitFor([&] { return focused() && focused() == browser->list()->cellAt(i); }))
                    return false;
                press(Qt::Key_Select);
                return true;
            }
        }
        return false;
    };
    QVERIFY(choose(u"film.mp4"_s));
    auto *player = qobject_cast<FileVideoPlayerPage *>(Navigator::instance().top());
    QVERIFY(player);
    waitForPlaying(player->engine());
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), browser);

    QVERIFY(choose(u"photo 1.jpg"_s));
    auto *viewer = qobject_cast<PhotoSwiper *>(Navigator::instance().top());
    QVERIFY(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->loaded(viewer->currentIndex()), 10000);
    press(Qt::Key_Escape);
    QTRY_COMPARE(Navigator::instance().top(), browser);
}

void PlayersTest::webdavSubtitles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addRow("utf-8") << u"utf8.srt"_s << subtitleCue;
    QTest::addRow("gbk") << u"gbk.srt"_s << chineseCue;
    QTest::addRow("utf-16") << u"utf16.srt"_s << chineseCue;
    QTest::addRow("windows-1252") << u"cp1252.srt"_s << subtitleCue;
    QTest::addRow("one-line gbk") << u"gbk line.srt"_s << oneLineCue;
    QTest::addRow("404") << u"missing.srt"_s << QString();
}

// The video and its subtitle come from the WebDAV server, which answers only with the
// folder's Basic authorization; the subtitle shows the right text whatever its encoding,
// and a missing one leaves the video playing without a word.
void PlayersTest::webdavSubtitles()
{
    if (!m_davUp)
        QSKIP(qPrintable(u"no WebDAV server: "_s + m_dav.lastError()));
    QFETCH(QString, file);
    QFETCH(QString, text);
    const QString base = m_dav.address();
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"film.mp4"_s, base + u"/film.mp4"_s, {{file, base + u'/' + file}})};
    choice.headers = basicAuth();
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    if (!text.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(player->engine()->subtitleText(), text, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->menuEntries(Menu::Subtitles), (QStringList{u"Off"_s, file}), 5000);
        QCOMPARE(player->menuCurrent(Menu::Subtitles), 1);
        return;
    }
    // Nothing shows, so "Off" is the current entry.
    QTRY_COMPARE_WITH_TIMEOUT(player->menuEntries(Menu::Subtitles), (QStringList{u"Off"_s, file}), 5000);
    QCOMPARE(player->menuCurrent(Menu::Subtitles), 0);
    QVERIFY(player->engine()->isPlaying());
    QCOMPARE(player->engine()->subtitleText(), QString());
    QVERIFY(Toast::visibleTexts().isEmpty());
    QCOMPARE(Navigator::instance().top(), player);
}

// Three tracks from the last: its end wraps to the first; the single loop chosen by keys
// plays the same track again; previous wraps to the last; the list shows the current track.
void PlayersTest::audioLoopsAndWraps()
{
    const QString mp3 = MediaFixtures::instance().mp3Audio();
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Audio;
    choice.items = {fileItem(u"one.mp3"_s, copy(mp3, u"one.mp3"_s)), fileItem(u"two.mp3"_s, copy(mp3, u"two.mp3"_s)),
                    fileItem(u"three.mp3"_s, copy(mp3, u"three.mp3"_s))};
    choice.index = 2;
    auto *player = open<AudioPlayerPage, Screen::AudioPlayer>(choice);
    QVERIFY(player);
    QTRY_COMPARE(focused(), player->playButton());
    QCOMPARE(player->trackName(), u"three.mp3"_s);
    QCOMPARE(player->positionText(), u"00:00"_s);
    QTRY_COMPARE_WITH_TIMEOUT(player->durationText(), u"00:02"_s, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(player->queue().index(), 0, 10000);
    QCOMPARE(player->trackName(), u"one.mp3"_s);

    // Loop menu: play, next, loop.
    pressTimes(Qt::Key_Right, 2);
    QCOMPARE(focused(), player->loopButton());
    press(Qt::Key_Select);
    QVERIFY(menuShown());
    QCOMPARE(menu()->entries(), (QStringList{u"List"_s, u"Single"_s}));
    QCOMPARE(menu()->current(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(player->queue().loop(), AudioQueue::Loop::Single);
    QSignalSpy opens(player->engine(), &MediaEngine::opened);
    QTRY_VERIFY_WITH_TIMEOUT(opens.count() >= 1, 10000);
    QCOMPARE(player->queue().index(), 0);

    // Previous wraps to the last.
    player->previousButton()->setFocus();
    press(Qt::Key_Select);
    QCOMPARE(player->queue().index(), 2);
    QCOMPARE(player->trackName(), u"three.mp3"_s);
    QCOMPARE(player->positionText(), u"00:00"_s);

    // The list, by keys: the current track in blue; another one chosen.
    player->tracksButton()->setFocus();
    press(Qt::Key_Select);
    QCOMPARE(menu()->entries(), (QStringList{u"1 one.mp3"_s, u"2 two.mp3"_s, u"3 three.mp3"_s}));
    QCOMPARE(menu()->current(), 2);
    press(Qt::Key_Up);
    press(Qt::Key_Select);
    QCOMPARE(player->queue().index(), 1);

    // Play and pause by the media key and by the button.
    press(Qt::Key_MediaTogglePlayPause);
    QTRY_VERIFY(!player->playingFlag());
    QTRY_COMPARE(player->playButton()->glyph(), Icons::playArrow);
    QPointer<AudioPlayerPage> gone(player);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
}

// Photos move on key release only, one per release however long the key is held, with no
// wrap-around; all four arrows browse.
void PlayersTest::photosByKeyRelease()
{
    const QString jpeg = MediaFixtures::instance().jpegPhoto();
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Photo;
    choice.photos = {copy(jpeg, u"p1.jpg"_s), copy(jpeg, u"p2.jpg"_s), copy(MediaFixtures::instance().notMedia(), u"p3.jpg"_s)};
    choice.index = 0;
    auto *viewer = open<PhotoSwiper, Screen::PhotoViewer>(choice);
    QVERIFY(viewer);
    QTRY_COMPARE(focused(), viewer);
    QTRY_VERIFY(viewer->loaded(0));
    QTRY_VERIFY(viewer->loaded(1));
    press(Qt::Key_Left);
    QCOMPARE(viewer->currentIndex(), 0);
    press(Qt::Key_Up);
    QCOMPARE(viewer->currentIndex(), 0);

    QTest::keyPress(focused(), Qt::Key_Right);
    QCOMPARE(viewer->currentIndex(), 0);   // not on the press
    QTest::keyRelease(focused(), Qt::Key_Right);
    QCOMPARE(viewer->currentIndex(), 1);
    QVERIFY(viewer->sliding());
    QTRY_VERIFY(!viewer->sliding());
    TestSupport::hold(Qt::Key_Right, 600);
    QCOMPARE(viewer->currentIndex(), 2);
    QTRY_VERIFY(!viewer->loading(2));
    QVERIFY(!viewer->loaded(2));   // not a picture: it says so, nothing else happens
    QVERIFY(viewer->message(2).startsWith(u"This photo cannot be shown"_s));
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    QCOMPARE(viewer->currentIndex(), 2);
    QVERIFY(!viewer->loaded(0));   // far photos leave memory
    press(Qt::Key_Up);
    QCOMPARE(viewer->currentIndex(), 1);
    press(Qt::Key_Down);
    QCOMPARE(viewer->currentIndex(), 2);
    QCOMPARE(Navigator::instance().top(), viewer);
    QPointer<PhotoSwiper> gone(viewer);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!gone);
}

void PlayersTest::webdavPhotoShowsSpinnerUntilLoaded()
{
    if (!m_davUp)
        QSKIP(qPrintable(u"no WebDAV server: "_s + m_dav.lastError()));
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Photo;
    choice.photos = {m_dav.address() + u"/photo%201.jpg"_s, m_dav.address() + u"/none.jpg"_s};
    choice.headers = basicAuth();
    auto *viewer = open<PhotoSwiper, Screen::PhotoViewer>(choice);
    QVERIFY(viewer);
    QVERIFY(viewer->loading(0));
    QVERIFY(viewer->spinnerShown());
    QTRY_VERIFY_WITH_TIMEOUT(viewer->loaded(0), 10000);
    QVERIFY(!viewer->spinnerShown());
    QCOMPARE(viewer->image(0).size(), QSize(160, 120));
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->loading(1), 10000);
    QVERIFY(!viewer->loaded(1));
    Navigator::instance().remove(viewer);

    // Without the right credentials nothing shows, and nothing else happens.
    choice.headers = {{u"Authorization"_s, u"Basic "_s + QByteArray("viewer:wrong").toBase64()}};
    viewer = open<PhotoSwiper, Screen::PhotoViewer>(choice);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->loading(0), 10000);
    QVERIFY(!viewer->loaded(0));
    QVERIFY(!viewer->spinnerShown());
}

namespace {

// A PNG whose header tells width × height grey pixels, over a few kilobytes of them: what a
// decoder that trusts the header would try to allocate.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    const auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    const auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        const QByteArray body = type + data;
        return be32(quint32(data.size())) + body
            + be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    };
    const QByteArray header = be32(width) + be32(height) + QByteArray("\x08\x00\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
        + chunk("IDAT", qCompress(QByteArray(64 * 1024, '\0')).mid(4)) + chunk("IEND", {});
}

// A JPEG whose header is sound and whose picture data breaks off into a second frame header.
QByteArray damagedJpeg()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    const qsizetype scan = bytes.indexOf("\xFF\xDA");
    return bytes.left(scan + 20) + QByteArray("\xFF\xC0\x00\x02\xFF\xD9", 6);
}

} // namespace

// A photo that cannot be shown says so on its page, with the reason, in either language: a
// damaged JPEG, a PNG whose header tells 60000 × 60000 (refused unread), a file that is not a
// picture. A large photo is decoded no larger than the window.
void PlayersTest::photosThatCannotBeShownSaySo()
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
    };
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(Qt::darkYellow);
    QVERIFY(large.save(dir.filePath(u"large.jpg"_s), "JPEG"));
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Photo;
    choice.photos = {write(u"damaged.jpg"_s, damagedJpeg()), write(u"bomb.png"_s, pngClaiming(60000, 60000)),
                     dir.filePath(u"large.jpg"_s), MediaFixtures::instance().notMedia()};
    for (const bool chinese : {false, true}) {
        Language::setChinese(chinese);
        const QString cannot = chinese ? u"无法显示此照片\n"_s : u"This photo cannot be shown\n"_s;
        const QString damaged = cannot + (chinese ? u"文件已损坏或不是图片"_s : u"The file is damaged or is not a picture"_s);
        auto *viewer = open<PhotoSwiper, Screen::PhotoViewer>(choice);
        QVERIFY(viewer);
        QTRY_VERIFY(!viewer->loading(0) && !viewer->loading(1));
        QCOMPARE(viewer->message(0), damaged);
        QCOMPARE(viewer->message(1), cannot + (chinese ? u"图片太大，无法显示"_s : u"The picture is too large to show"_s));
        QVERIFY(!viewer->loaded(1));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(viewer->currentIndex(), 2);
        QTRY_VERIFY(viewer->loaded(2));
        QCOMPARE(viewer->message(2), QString());
        const QSize window = m_root->size() * m_root->devicePixelRatioF();
        QVERIFY(viewer->image(2).width() <= window.width() && viewer->image(2).height() <= window.height());
        press(Qt::Key_Right);
        QTRY_VERIFY(!viewer->loading(3));
        QCOMPARE(viewer->message(3), damaged);
        QCOMPARE(Navigator::instance().top(), viewer);
        Navigator::instance().remove(viewer);
    }
    Language::setChinese(false);
}

// `tarvix FILE`: the videos of the file's folder, as its browser lists them (hidden files,
// other kinds and sub-folders left out, natural order), start at the file; Back goes home.
void PlayersTest::fileArgumentPlaysItsFolder()
{
    QTemporaryDir folder;
    const QString video = MediaFixtures::instance().videoWithAudio();
    for (const QString &name : {u"b ep 10.mp4"_s, u"b ep 2.mp4"_s, u"a first.mkv"_s, u".hidden.mp4"_s})
        QVERIFY(QFile::copy(video, QDir(folder.path()).filePath(name)));
    QVERIFY(QDir(folder.path()).mkdir(u"sub.mp4"_s));
    QFile notes(QDir(folder.path()).filePath(u"notes.txt"_s));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    QVERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));

    FileArgument::open(FileArgument::normalized(u"./b ep 2.mp4"_s, folder.path()));
    auto *player = qobject_cast<FileVideoPlayerPage *>(Navigator::instance().top());
    QVERIFY(player);
    QStringList names;
    for (const Item &item : player->items())
        names << item.name.value_or(QString());
    QCOMPARE(names, (QStringList{u"a first.mkv"_s, u"b ep 2.mp4"_s, u"b ep 10.mp4"_s}));
    QCOMPARE(player->currentIndex(), 1);
    QCOMPARE(player->items().at(1).url, QDir(folder.path()).filePath(u"b ep 2.mp4"_s));
    waitForPlaying(player->engine());

    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
}

// A path with nothing there, and an address nobody answers, open the player's error state.
void PlayersTest::fileArgumentMissingShowsError()
{
    for (const QString &argument : {QDir(m_dir.path()).filePath(u"no such file.mp4"_s), u"http://127.0.0.1:9/none.mp4"_s}) {
        FileArgument::open(argument);
        auto *player = qobject_cast<FileVideoPlayerPage *>(Navigator::instance().top());
        QVERIFY(player);
        QCOMPARE(player->items().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(player->message(), FileVideoPlayerPage::tr("This file cannot be played"), 15000);
        Navigator::instance().remove(player);
        QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    }
}

// One playback at a time: a file handed over while a video plays ends that player first, as
// its Back would (its resume point kept, its engine stopped), before the new one starts.
void PlayersTest::handedOverFileEndsThePlayingOne()
{
    const QString first = copy(MediaFixtures::instance().longVideo(), u"first.mp4"_s);
    const QString second = copy(MediaFixtures::instance().videoWithAudio(), u"second.mp4"_s);
    ResumePositions(*Global::instance().pref).remember(first, 30, 110);
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"first.mp4"_s, first)};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    press(Qt::Key_Select);   // from 00:30
    QTRY_VERIFY_WITH_TIMEOUT(player->timeline().positionSeconds() >= 32, 10000);

    QPointer<FileVideoPlayerPage> below(player);
    FileArgument::open(second);
    auto *now = qobject_cast<FileVideoPlayerPage *>(Navigator::instance().top());
    QVERIFY(now && now != player);
    QVERIFY(below);
    QVERIFY(!Navigator::instance().pages().contains(below.data()));
    QVERIFY(!below->engine()->isOpened());
    const std::optional<int> kept = ResumePositions(*Global::instance().pref).positionOf(first);
    QVERIFY2(kept && *kept >= 32 && *kept < 60, qPrintable(QString::number(kept.value_or(-1))));
    QTRY_VERIFY(!below);
    QCOMPARE(OpenPlayers::instance().current(), now);
    waitForPlaying(now->engine());

    press(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    QTRY_COMPARE(OpenPlayers::instance().current(), nullptr);
}

// After a change of item the player makes itself, the keys stay on a control the user sees:
// the next video on completion, with the controls showing, keeps them on the controls (Left
// moves among them); an episode chosen in the Episodes menu hides the controls and gives them
// to the picture (Select shows the controls again).
void PlayersTest::keysStayOnAVisibleControl()
{
    const QString video = MediaFixtures::instance().videoWithAudio();
    FileChoice choice;
    choice.kind = FileKinds::FileKind::Video;
    choice.items = {fileItem(u"a.mp4"_s, copy(video, u"a.mp4"_s)), fileItem(u"b.mp4"_s, copy(video, u"b.mp4"_s)),
                    fileItem(u"c.mp4"_s, copy(video, u"c.mp4"_s))};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(choice);
    QVERIFY(player);
    waitForPlaying(player->engine());
    press(Qt::Key_Select);
    QVERIFY(player->overlayShown());
    QCOMPARE(focused(), player->playButton());
    QTRY_COMPARE_WITH_TIMEOUT(player->currentIndex(), 1, 10000);
    waitForPlaying(player->engine());
    QVERIFY(player->overlayShown());
    QCOMPARE(focused(), player->playButton());
    press(Qt::Key_Left);
    QCOMPARE(focused(), player->backwardButton());

    player->menuButton(Menu::Episodes)->setFocus();
    press(Qt::Key_Select);
    QVERIFY(menuShown());
    press(Qt::Key_Down);
    press(Qt::Key_Select);
    QCOMPARE(player->currentIndex(), 2);
    waitForPlaying(player->engine());
    QVERIFY(!menuShown());
    QVERIFY(!player->overlayShown());
    QCOMPARE(focused(), player);
    press(Qt::Key_Select);
    QVERIFY(player->overlayShown());
    QCOMPARE(focused(), player->playButton());
    Navigator::instance().remove(player);
}

// A side menu belongs to its item: the Subtitles menu, open when a video ends and the next one
// starts, closes (it would list the previous video's subtitles) and the keys go back to the
// controls; the audio player's list of tracks closes likewise when the next track starts.
void PlayersTest::sideMenuClosesWithItsItem()
{
    auto &f = MediaFixtures::instance();
    FileChoice videos;
    videos.kind = FileKinds::FileKind::Video;
    videos.items = {fileItem(u"Ep 1.mp4"_s, copy(f.videoWithAudio(), u"Ep 1.mp4"_s), {{u"Ep 1.srt"_s, f.srtFile()}}),
                    fileItem(u"Ep 2.mp4"_s, copy(f.videoWithAudio(), u"Ep 2.mp4"_s))};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(videos);
    QVERIFY(player);
    waitForPlaying(player->engine());
    press(Qt::Key_Select);
    player->menuButton(Menu::Subtitles)->setFocus();
    press(Qt::Key_Select);
    QVERIFY(menuShown());
    QTRY_COMPARE_WITH_TIMEOUT(player->currentIndex(), 1, 10000);
    QVERIFY(!menuShown());
    QVERIFY(player->overlayShown());
    QCOMPARE(focused(), player->menuButton(Menu::Subtitles));
    Navigator::instance().remove(player);

    FileChoice songs;
    songs.kind = FileKinds::FileKind::Audio;
    songs.items = {fileItem(u"one.mp3"_s, copy(f.mp3Audio(), u"one.mp3"_s)),
                   fileItem(u"two.mp3"_s, copy(f.mp3Audio(), u"two.mp3"_s))};
    auto *audio = open<AudioPlayerPage, Screen::AudioPlayer>(songs);
    QVERIFY(audio);
    QTRY_VERIFY_WITH_TIMEOUT(audio->playingFlag(), 10000);
    audio->tracksButton()->setFocus();
    press(Qt::Key_Select);
    QVERIFY(menuShown());
    QTRY_COMPARE_WITH_TIMEOUT(audio->queue().index(), 1, 10000);
    QVERIFY(!menuShown());
    QCOMPARE(focused(), audio->tracksButton());
    Navigator::instance().remove(audio);
}

void PlayersTest::closedMenuIsRedrawn_data()
{
    QTest::addColumn<VideoDrawing::Path>("path");
    QTest::addRow("software") << VideoDrawing::Path::Software;
    QTest::addRow("OpenGL") << VideoDrawing::Path::OpenGL;
}

// An image of the same size in one colour, that of its first pixel.
static QImage blank(const QImage &image)
{
    QImage plain(image.size(), image.format());
    plain.fill(image.pixel(0, 0));
    return plain;
}

// On both drawing paths, the picture comes back where a menu was once it closes: the screen
// shows there what it showed before the menu opened (the video paused).
void PlayersTest::closedMenuIsRedrawn()
{
    QFETCH(VideoDrawing::Path, path);
    const VideoDrawing::Path drawing = VideoDrawing::current();
    Global::instance().videoOutput = u"libmpv"_s;
    const auto restore = qScopeGuard([drawing] {
        VideoDrawing::setCurrent(drawing);
        Global::instance().videoOutput = u"null"_s;
    });
    m_root.reset();
    VideoDrawing::setCurrent(path);
    m_root = TestSupport::startRoot();
    FileChoice video;
    video.kind = FileKinds::FileKind::Video;
    video.items = {fileItem(u"long.mp4"_s, copy(MediaFixtures::instance().longVideo(), u"long.mp4"_s))};
    auto *player = open<FileVideoPlayerPage, Screen::FileVideoPlayer>(video);
    QVERIFY(player);
    waitForPlaying(player->engine());
    press(Qt::Key_MediaPause);
    QTRY_VERIFY(!player->engine()->isPlaying());
    press(Qt::Key_Select);
    QVERIFY(player->overlayShown());

    // The left column between the controls' strips, as the X server shows it.
    auto *top = player->findChild<QWidget *>(u"overlayTop"_s);
    auto *bottom = player->findChild<QWidget *>(u"overlayBottom"_s);
    const QPoint from = top->mapTo(m_root.get(), top->rect().bottomLeft()) + QPoint(0, 2);
    const QPoint to = bottom->mapTo(m_root.get(), QPoint(top->width() / 4, -2));
    const QRect area(from, to);
    const auto shown = [&] {
        return m_root->screen()->grabWindow(m_root->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    };
    QImage before;
    QTRY_VERIFY_WITH_TIMEOUT((before = shown()) == shown() && before != blank(before), 10000);

    player->menuButton(Menu::Speed)->setFocus();
    press(Qt::Key_Select);
    QVERIFY(menuShown());
    QTRY_VERIFY(shown() != before);
    press(Qt::Key_Escape);
    QVERIFY(!menuShown());
    QTRY_COMPARE(shown(), before);
    Navigator::instance().remove(player);
}

TARVIX_TEST_MAIN(PlayersTest)
#include "test_players.moc"
