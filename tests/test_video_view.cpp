#include "player/MediaEngine.h"
#include "player/VideoView.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

// VideoView draws the engine's picture through mpv's render API, every case on both paths:
// OpenGL (Mesa's software GL under Xvfb) and mpv's software renderer into a plain widget.
class VideoViewTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void softwarePathRendersEachFrameOnce();
    void drawsPictureFittedOnBlack();
    void drawsSubtitleNearBottom();
    void engineMayGoFirst();

private:
    struct Rig {
        std::unique_ptr<MediaEngine> engine;
        std::unique_ptr<VideoView> view;
    };
    Rig makeRig(QSize size);
    static int brightPixels(const QImage &image, const QRect &area);
};

void VideoViewTest::initTestCase_data()
{
    QTest::addColumn<VideoDrawing::Path>("path");
    QTest::newRow("opengl") << VideoDrawing::Path::OpenGL;
    QTest::newRow("software") << VideoDrawing::Path::Software;
}

void VideoViewTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    QVERIFY2(!MediaFixtures::instance().videoWithAudio().isEmpty(),
             qPrintable(MediaFixtures::instance().lastError()));
}

VideoViewTest::Rig VideoViewTest::makeRig(QSize size)
{
    QFETCH_GLOBAL(VideoDrawing::Path, path);
    VideoDrawing::setCurrent(path);
    Rig rig;
    rig.engine = std::make_unique<MediaEngine>(MediaEngine::Config{u"libmpv"_s, u"null"_s});
    rig.view = std::make_unique<VideoView>();
    rig.view->setEngine(rig.engine.get());
    rig.view->resize(size);
    rig.view->show();
    // On the software path the window holds no OpenGL widget at all.
    if (path == VideoDrawing::Path::Software && !rig.view->findChildren<QOpenGLWidget *>().isEmpty())
        qFatal("an OpenGL widget in a software view");
    return rig;
}

int VideoViewTest::brightPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) > 40;
    }
    return count;
}

// A 4:3 picture in a wide view: colour in the middle, black bars left and right.
void VideoViewTest::drawsPictureFittedOnBlack()
{
    Rig rig = makeRig(QSize(640, 240));
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
    QSignalSpy opened(rig.engine.get(), &MediaEngine::opened);
    rig.engine->open(MediaFixtures::instance().videoWithAudio(), std::nullopt, std::nullopt);
    QVERIFY(opened.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(rig.engine->isPlaying(), 5000);
    rig.engine->pause();
    QImage frame;
    QTRY_VERIFY_WITH_TIMEOUT(
        (frame = rig.view->grabFramebuffer().convertToFormat(QImage::Format_RGB32),
         brightPixels(frame, QRect(220, 20, 200, 200)) > 20000),
        5000);
    const QSize size = frame.size();
    const qreal dpr = frame.width() / 640.0;
    const int bar = int(150 * dpr);
    QCOMPARE(brightPixels(frame, QRect(0, 0, bar, size.height())), 0);
    QCOMPARE(brightPixels(frame, QRect(size.width() - bar, 0, bar, size.height())), 0);
}

// The selected subtitle appears in white, centred, just above the bottom edge.
void VideoViewTest::drawsSubtitleNearBottom()
{
    Rig rig = makeRig(QSize(320, 240));
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
    rig.view->setSubtitleStyle(26, 12);
    QSignalSpy opened(rig.engine.get(), &MediaEngine::opened);
    rig.engine->open(MediaFixtures::instance().videoWithAudio(), std::nullopt, std::nullopt);
    QVERIFY(opened.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(rig.engine->isPlaying(), 5000);
    rig.engine->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.engine->isPlaying(), 2000);
    QTest::qWait(200);
    const QImage before = rig.view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    rig.engine->addSubtitleText(u"1\n00:00:00,000 --> 00:00:09,000\nHELLO WORLD\n\n"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rig.engine->subtitleText(), u"HELLO WORLD"_s, 5000);
    qreal centre = 0;
    // Rows where the paused picture turned pure white: the subtitle's glyphs.
    const auto whiteRows = [&] {
        const QImage image = rig.view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = image.width() / 320.0;
        int top = -1, bottom = -1, left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 255, 255) && before.pixel(x, y) != image.pixel(x, y)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        centre = (left + right) / 2.0 / dpr;
        return std::pair{top / dpr, bottom / dpr};
    };
    std::pair<qreal, qreal> rows;
    QTRY_VERIFY_WITH_TIMEOUT((rows = whiteRows(), rows.first >= 0), 5000);
    // Glyphs of a 26 px font sit within the last 12 + 26 px, clear of the bottom margin.
    QVERIFY2(rows.second <= 240 - 12 + 1 && rows.first >= 240 - 12 - 30,
             qPrintable(u"%1..%2"_s.arg(rows.first).arg(rows.second)));
    QVERIFY2(qAbs(centre - 160) <= 3, qPrintable(QString::number(centre)));
}

// Deleting the engine before its view leaves the view drawing black, without a crash.
void VideoViewTest::engineMayGoFirst()
{
    Rig rig = makeRig(QSize(160, 120));
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
    QSignalSpy opened(rig.engine.get(), &MediaEngine::opened);
    rig.engine->open(MediaFixtures::instance().videoWithAudio(), std::nullopt, std::nullopt);
    QVERIFY(opened.wait(5000));
    rig.engine.reset();
    const QImage image = rig.view->grabFramebuffer();
    QCOMPARE(brightPixels(image.convertToFormat(QImage::Format_RGB32), image.rect()), 0);
}

// A paused picture costs nothing: no frame is rendered again until mpv has a new one or the
// view changes size, and each size change renders the current frame once.
void VideoViewTest::softwarePathRendersEachFrameOnce()
{
    QFETCH_GLOBAL(VideoDrawing::Path, path);
    if (path != VideoDrawing::Path::Software)
        QSKIP("software path only");
    Rig rig = makeRig(QSize(320, 240));
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
    QSignalSpy opened(rig.engine.get(), &MediaEngine::opened);
    rig.engine->open(MediaFixtures::instance().videoWithAudio(), std::nullopt, std::nullopt);
    QVERIFY(opened.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(rig.engine->isPlaying(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.view->softwareFrames() > 3, 5000);
    rig.engine->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.engine->isPlaying(), 2000);
    QTest::qWait(300);
    const int paused = rig.view->softwareFrames();
    rig.view->update();
    QTest::qWait(500);
    QCOMPARE(rig.view->softwareFrames(), paused);
    rig.view->resize(400, 300);
    QTRY_COMPARE(rig.view->softwareFrames(), paused + 1);
    const QImage image = rig.view->grabFramebuffer();
    QCOMPARE(image.size(), QSize(400, 300) * rig.view->devicePixelRatioF());
    QTest::qWait(300);
    QCOMPARE(rig.view->softwareFrames(), paused + 1);
}

TARVIX_TEST_MAIN(VideoViewTest)
#include "test_video_view.moc"
