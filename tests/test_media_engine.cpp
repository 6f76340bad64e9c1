/*
 * Tests MediaEngine through libmpv with null outputs, using fixture media and a loopback HTTP
 * server, both set up once in initTestCase. init gives each test a fresh engine with LiveTv
 * tuning, and cleanup destroys it; some tests build their own engine with other tuning or another
 * audio output. openAndWait turns the asynchronous open into a yes or no by waiting for opened or
 * openFailed and matching the id that open returned. Later tests check that ids tag each outcome
 * and that a newer open or stop silences the older one. They also use a second engine opening the
 * silent address as a clock for a wait that is long enough.
 */
#include "player/MediaEngine.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTcpServer>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The media engine with real libmpv (null outputs), real media made by ffmpeg, real HTTP.
class MediaEngineTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAndPlays_data();
    void opensAndPlays();
    void headersReachServerWhole();
    void headersReachHlsSegments();
    void startPositionHonoured();
    void seekCompletes();
    void completedAtEnd();
    void withoutAudioDevice_data();
    void withoutAudioDevice();
    void errorReported_data();
    void errorReported();
    void silentServerFailsWithinSeconds();
    void fileTuningWaitsForASlowServer();
    void trackLists();
    void externalSubtitle_data();
    void externalSubtitle();
    void externalSubtitleAsGbkText();
    void lastOfRapidOpensWins();
    void noStaleReportsAfterReopen();
    void openCallbackRunsOnce();

private:
    // Every shared engine has null video and audio and LiveTv tuning; the silent-server timings
    // below depend on that tuning.
    std::unique_ptr<MediaEngine> makeEngine();
    // Opens and waits for the outcome; true when opened.
    bool openAndWait(MediaEngine &engine, const QString &address,
                     const std::optional<MediaEngine::HttpHeaders> &headers = std::nullopt,
                     std::optional<double> start = std::nullopt);

    // Parented to the test object and kept across all tests, so the served paths stay registered.
    LoopbackHttpServer *m_server = nullptr;
    std::unique_ptr<MediaEngine> m_engine;
    // Tags for lastOfRapidOpensWins' callbacks, separate from the engine's ids; after n opens, the
    // last tag used is m_nextOpenTag - 1.
    quint64 m_nextOpenTag = 1;
};

void MediaEngineTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
    if (!MediaFixtures::ffmpegAvailable())
        QFAIL("ffmpeg is needed to make the media fixtures");
    MediaFixtures &media = MediaFixtures::instance();
    for (const QString &path : {media.videoWithAudio(), media.transportStream(), media.multiTrack(),
                                media.hlsFolder(), media.notMedia()}) {
        QVERIFY2(!path.isEmpty(), qPrintable(media.lastError()));
    }
    m_server = new LoopbackHttpServer(this);
    QVERIFY(m_server->start());
    m_server->serveFile(u"/av.mp4"_s, media.videoWithAudio(), "video/mp4");
    m_server->serveFile(u"/live.ts"_s, media.transportStream(), "video/mp2t");
    m_server->serveDirectory(u"/hls/"_s, media.hlsFolder());
    m_server->serveFile(u"/sub.srt"_s, media.srtFile(), "application/x-subrip");
    // This path is never answered; the time-out tests and the witness engines rely on it.
    m_server->setSilent(u"/silent.ts"_s);
}

void MediaEngineTest::init()
{
    // Cleared per test so header checks see only this test's requests.
    m_server->clearRequests();
    m_engine = makeEngine();
    QVERIFY(m_engine->isValid());
}

void MediaEngineTest::cleanup()
{
    m_engine.reset();
}

std::unique_ptr<MediaEngine> MediaEngineTest::makeEngine()
{
    return std::make_unique<MediaEngine>(MediaEngine::Config{u"null"_s, u"null"_s, MediaEngine::Tuning::LiveTv});
}

bool MediaEngineTest::openAndWait(MediaEngine &engine, const QString &address,
                                  const std::optional<MediaEngine::HttpHeaders> &headers,
                                  std::optional<double> start)
{
    // The spies exist before open, so an immediate report is not lost.
    QSignalSpy opened(&engine, &MediaEngine::opened);
    QSignalSpy failed(&engine, &MediaEngine::openFailed);
    const quint64 id = engine.open(address, headers, start);
    // Returns false when neither report arrives within 10 s.
    if (!QTest::qWaitFor([&] { return opened.size() + failed.size() > 0; }, 10000))
        return false;
    // True only for exactly one opened report carrying this open's id; a failure, or an opened for
    // another id, gives false.
    return opened.size() == 1 && opened.at(0).at(0).toULongLong() == id;
}

void MediaEngineTest::opensAndPlays_data()
{
    QTest::addColumn<QString>("address");
    const MediaFixtures &media = MediaFixtures::instance();
    QTest::addRow("local mp4") << MediaFixtures::instance().videoWithAudio();
    QTest::addRow("local ts") << MediaFixtures::instance().transportStream();
    // Data functions run after initTestCase, so the server is already listening and its URLs are
    // known here.
    QTest::addRow("http mp4") << m_server->url(u"/av.mp4"_s).toString();
    QTest::addRow("http ts") << m_server->url(u"/live.ts"_s).toString();
    QTest::addRow("hls") << m_server->url(u"/hls/master.m3u8"_s).toString();
    Q_UNUSED(media);
}

// An open completes, playback starts by itself and positions arrive several times a second.
void MediaEngineTest::opensAndPlays()
{
    QFETCH(QString, address);
    QSignalSpy playing(m_engine.get(), &MediaEngine::playingChanged);
    QSignalSpy position(m_engine.get(), &MediaEngine::positionChanged);
    QVERIFY(openAndWait(*m_engine, address));
    QVERIFY(m_engine->isOpened());
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 5000);
    // The first playingChanged must be true, because playback starts without a play call.
    QCOMPARE(playing.first().first().toBool(), true);
    // At least four positions within 3 s, i.e. more than one a second.
    QTRY_VERIFY_WITH_TIMEOUT(position.size() >= 4, 3000);
    QVERIFY(m_engine->duration().has_value());
    // The fixture lasts about 3 s. A duration of 2850 ms passes; 2650 ms fails.
    QVERIFY2(qAbs(m_engine->duration()->count() - 3000) < 300,
             qPrintable(QString::number(m_engine->duration()->count())));
}

// Every header arrives whole with the stream request: commas and quotes stay in the value.
void MediaEngineTest::headersReachServerWhole()
{
    // The value holds commas, quotes and '=', so any splitting or quoting of header values shows
    // up as a mismatch below.
    const QString auth =
        uR"(MediaBrowser Client="Tarvix", Device="PC, Linux", DeviceId="a1,b2", Version="1.0", Token="t0k=n")"_s;
    const QString agent = u"AppleCoreMedia/1.0.0.9A405 (iPad; U; CPU OS 5_0_1 like Mac OS X; zh_cn)"_s;
    QVERIFY(openAndWait(*m_engine, m_server->url(u"/av.mp4"_s).toString(),
                        MediaEngine::HttpHeaders{{u"User-Agent"_s, agent},
                                                 {u"X-Emby-Authorization"_s, auth},
                                                 {u"X-Plain"_s, u"plain"_s}}));
    const auto requests = m_server->requests(u"/av.mp4"_s);
    QVERIFY(!requests.isEmpty());
    for (const auto &r : requests) {
        QCOMPARE(QString::fromUtf8(r.header("X-Emby-Authorization")), auth);
        QCOMPARE(QString::fromUtf8(r.header("User-Agent")), agent);
        QCOMPARE(r.header("X-Plain"), "plain");
        // Header names are compared without case, as in HTTP, so a second agent sent under any
        // spelling is counted.
        const int agents = std::count_if(r.headers.cbegin(), r.headers.cend(), [](const auto &h) {
            return h.first.compare("user-agent", Qt::CaseInsensitive) == 0;
        });
        QCOMPARE(agents, 1);
    }

    // The next open without headers sends none of them.
    m_server->clearRequests();
    QVERIFY(openAndWait(*m_engine, m_server->url(u"/live.ts"_s).toString()));
    const auto plain = m_server->requests(u"/live.ts"_s);
    QVERIFY(!plain.isEmpty());
    QVERIFY(!plain.first().hasHeader("X-Emby-Authorization"));
    // The custom agent from the previous open must not carry over.
    QVERIFY(!plain.first().header("User-Agent").startsWith("AppleCoreMedia"));
}

// HLS playlists and segments all carry the headers.
void MediaEngineTest::headersReachHlsSegments()
{
    const QString token = u"a, \"b\", c"_s;
    QVERIFY(openAndWait(*m_engine, m_server->url(u"/hls/master.m3u8"_s).toString(),
                        MediaEngine::HttpHeaders{{u"X-Token"_s, token}}));
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 5000);
    int segments = 0;
    // Every request is checked, whatever its path: playlists and segments alike.
    for (const auto &r : m_server->requests()) {
        QVERIFY2(QString::fromUtf8(r.header("X-Token")) == token, qPrintable(r.path));
        // The bool adds 1 for each segment request.
        segments += r.path.endsWith(u".ts"_s);
    }
    // At least one segment request shows that the headers went past the playlists.
    QVERIFY(segments >= 1);
}

void MediaEngineTest::startPositionHonoured()
{
    QSignalSpy position(m_engine.get(), &MediaEngine::positionChanged);
    QVERIFY(openAndWait(*m_engine, m_server->url(u"/av.mp4"_s).toString(), std::nullopt, 2.0));
    QTRY_VERIFY_WITH_TIMEOUT(!position.isEmpty(), 3000);
    // Start at 2.0 s, so the first position must lie in 1900–2899 ms, near the start rather than
    // at zero.
    const auto first = position.first().first().value<std::chrono::milliseconds>();
    QVERIFY2(first >= 1900ms && first < 2900ms, qPrintable(QString::number(first.count())));
}

// A seek reports completion once playback runs at the new position.
void MediaEngineTest::seekCompletes()
{
    QVERIFY(openAndWait(*m_engine, m_server->url(u"/av.mp4"_s).toString()));
    // Paused so that the position holds still and can be compared after the seek.
    m_engine->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!m_engine->isPlaying() && m_engine->position().has_value(), 3000);
    QSignalSpy finished(m_engine.get(), &MediaEngine::seekFinished);
    const quint64 id = m_engine->seek(2.0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 3000);
    // seekFinished carries the id returned by seek and a success flag.
    QCOMPARE(finished.first().at(0).toULongLong(), id);
    QCOMPARE(finished.first().at(1).toBool(), true);
    // Within 100 ms of 2000, e.g. 1950 passes and 2150 fails.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_engine->position()->count() - 2000) < 100, 1000);

    bool callbackDone = false;
    // The callback form receives only the done flag and is tied to this as its context.
    m_engine->seek(1.0, this, [&](bool done) { callbackDone = done; });
    QTRY_VERIFY_WITH_TIMEOUT(callbackDone, 3000);
}

void MediaEngineTest::completedAtEnd()
{
    QSignalSpy completed(m_engine.get(), &MediaEngine::completedChanged);
    // Starting 2 s into a stream of about 3 s reaches the end quickly.
    QVERIFY(openAndWait(*m_engine, m_server->url(u"/live.ts"_s).toString(), std::nullopt, 2.0));
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 5000);
    QCOMPARE(completed.first().first().toBool(), true);
    QVERIFY(!m_engine->isPlaying());

    // A new open clears it.
    QVERIFY(openAndWait(*m_engine, MediaFixtures::instance().videoWithAudio()));
    // Exactly two reports, the second false: the new open cleared completion and nothing else
    // changed it.
    QCOMPARE(completed.size(), 2);
    QCOMPARE(completed.last().first().toBool(), false);
}

void MediaEngineTest::withoutAudioDevice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("completes");
    QTest::addRow("video plays to its end") << MediaFixtures::instance().transportStream() << true;
    QTest::addRow("audio alone has nothing to play") << MediaFixtures::instance().audioOnly() << false;
}

// With an audio output that cannot start, a video still completes at its end; a file that
// is sound alone fails, naming the missing output.
void MediaEngineTest::withoutAudioDevice()
{
    QFETCH(QString, path);
    QFETCH(bool, completes);
    QVERIFY2(!path.isEmpty(), qPrintable(MediaFixtures::instance().lastError()));
    // The file writer stands for a device that is not there: its folder does not exist.
    const QString nowhere = MediaFixtures::instance().directory() + u"/no-such-folder/out.wav"_s;
    // The pcm output writes to the file given last; with Files tuning.
    MediaEngine engine(MediaEngine::Config{u"null"_s, u"pcm"_s, MediaEngine::Tuning::Files, nowhere});
    QVERIFY(engine.isValid());
    QSignalSpy completed(&engine, &MediaEngine::completedChanged);
    QSignalSpy error(&engine, &MediaEngine::errorOccurred);
    QSignalSpy noOutput(&engine, &MediaEngine::audioOutputFailed);
    // The video starts at 1.5 s so that it ends soon; the audio-only file is given no start.
    engine.open(path, std::nullopt, completes ? std::optional<double>(1.5) : std::nullopt);
    // Waits for whichever outcome comes first, completion or error.
    QTRY_VERIFY_WITH_TIMEOUT(completed.size() + error.size() > 0, 8000);
    // audioOutputFailed is expected only for the audio-only file.
    QCOMPARE(noOutput.size(), completes ? 0 : 1);
    if (completes) {
        QCOMPARE(error.size(), 0);
        QCOMPARE(completed.first().first().toBool(), true);
        QVERIFY(engine.isCompleted());
    } else {
        QCOMPARE(completed.size(), 0);
        QVERIFY(!error.first().first().toString().isEmpty());
    }
}

void MediaEngineTest::errorReported_data()
{
    QTest::addColumn<QString>("address");
    QTcpServer closed;
    // Port 0 lets the system pick a free port; closing the server leaves nothing listening there,
    // so the connection is refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 freePort = closed.serverPort();
    closed.close();
    QTest::addRow("404") << m_server->url(u"/missing.ts"_s).toString();
    QTest::addRow("no server") << u"http://127.0.0.1:%1/live.ts"_s.arg(freePort);
    QTest::addRow("not media, local") << MediaFixtures::instance().notMedia();
    QTest::addRow("missing local file") << MediaFixtures::instance().directory() + u"/none.mp4"_s;
}

// Addresses that cannot play report an error quickly, with the open's id.
void MediaEngineTest::errorReported()
{
    QFETCH(QString, address);
    QSignalSpy failed(m_engine.get(), &MediaEngine::openFailed);
    QSignalSpy error(m_engine.get(), &MediaEngine::errorOccurred);
    QSignalSpy opened(m_engine.get(), &MediaEngine::opened);
    QElapsedTimer clock;
    clock.start();
    const quint64 id = m_engine->open(address, std::nullopt, std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(error.size(), 1, 5000);
    // The 5 s wait only bounds the test; the error itself must come within 3 s.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!error.first().first().toString().isEmpty());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toULongLong(), id);
    // No opened report, and exactly one failure carrying the id.
    QCOMPARE(opened.size(), 0);
    QVERIFY(!m_engine->isPlaying());
}

// A server that accepts and never answers fails within the engine's network time-out.
void MediaEngineTest::silentServerFailsWithinSeconds()
{
    QSignalSpy error(m_engine.get(), &MediaEngine::errorOccurred);
    QElapsedTimer clock;
    clock.start();
    m_engine->open(m_server->url(u"/silent.ts"_s).toString(), std::nullopt, std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(error.size(), 1, 10000);
    // Must fail within 4 s, which bounds the LiveTv network time-out.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
}

// Files and media servers are tuned to wait for a slow server well past the live time-out.
void MediaEngineTest::fileTuningWaitsForASlowServer()
{
    MediaEngine files(MediaEngine::Config{u"null"_s, u"null"_s, MediaEngine::Tuning::Files});
    QSignalSpy error(&files, &MediaEngine::errorOccurred);
    files.open(m_server->url(u"/silent.ts"_s).toString(), std::nullopt, std::nullopt);
    // The LiveTv engine opening the same address acts as a timer: when it fails, the Files engine
    // must still be waiting.
    QSignalSpy liveError(m_engine.get(), &MediaEngine::errorOccurred);   // live TV gives up first
    m_engine->open(m_server->url(u"/silent.ts"_s).toString(), std::nullopt, std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(liveError.size(), 1, 10000);
    QCOMPARE(error.size(), 0);
    files.stop();
}

void MediaEngineTest::trackLists()
{
    QSignalSpy tracks(m_engine.get(), &MediaEngine::tracksChanged);
    QVERIFY(openAndWait(*m_engine, MediaFixtures::instance().multiTrack()));
    // Waited for because the track lists may fill after opened; four entries: "auto", "no" and the
    // two audio streams.
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->audioTracks().size() == 4, 3000);
    const QList<MediaTrack> audio = m_engine->audioTracks();
    // The first two entries are the choices "auto" and "no", not streams; the file's tracks follow
    // them.
    QCOMPARE(audio[0].id, u"auto"_s);
    QCOMPARE(audio[1].id, u"no"_s);
    QCOMPARE(audio[2].title, u"Main"_s);
    QCOMPARE(audio[2].language, u"eng"_s);
    QCOMPARE(audio[3].title, u"Commentary"_s);
    QCOMPARE(audio[3].language, u"jpn"_s);
    QCOMPARE(audio[2].codec, u"aac"_s);
    QCOMPARE(audio[2].channels, 1);
    QCOMPARE(m_engine->videoSize(), QSize(320, 240));
    const QList<MediaTrack> subs = m_engine->subtitleTracks();
    // "auto", "no" and the one embedded subtitle.
    QCOMPARE(subs.size(), 3);
    QCOMPARE(subs[0].id, u"auto"_s);
    QCOMPARE(subs[1].id, u"no"_s);
    QCOMPARE(subs[2].title, u"Chinese"_s);
    QCOMPARE(subs[2].language, u"chi"_s);
    QVERIFY(!subs[2].external);
    QVERIFY(tracks.size() >= 1);

    m_engine->selectAudioTrack(audio[3].id);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->selectedAudioTrack(), audio[3].id, 2000);
    m_engine->selectSubtitleTrack(subs[2].id);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->selectedSubtitleTrack(), subs[2].id, 2000);
    // The embedded cue's text appears once its track is selected.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->subtitleText(), u"embedded line"_s, 3000);
    m_engine->selectSubtitleTrack(u"no"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->selectedSubtitleTrack(), u"no"_s, 2000);
    // Selecting "no" turns the text back to an empty string.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->subtitleText(), QString(), 2000);
}

void MediaEngineTest::externalSubtitle_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("text");
    QTest::addRow("srt by path") << MediaFixtures::instance().srtFile() << u"external srt line"_s;
    QTest::addRow("ass by path") << MediaFixtures::instance().assFile() << u"external ass line"_s;
    QTest::addRow("srt by url") << m_server->url(u"/sub.srt"_s).toString() << u"external srt line"_s;
}

// An external subtitle becomes the selected subtitle track and its text is shown.
void MediaEngineTest::externalSubtitle()
{
    QFETCH(QString, location);
    QFETCH(QString, text);
    QVERIFY(openAndWait(*m_engine, MediaFixtures::instance().videoWithAudio()));
    // Pause on a shown frame: subtitles are timed by the picture.
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 3000);
    m_engine->pause();
    m_engine->selectSubtitleTrack(location);   // not a listed id: taken as a location
    // The two choice entries plus the added track make three.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->subtitleTracks().size(), 3, 3000);
    const MediaTrack added = m_engine->subtitleTracks().last();
    QVERIFY(added.external);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->selectedSubtitleTrack(), added.id, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->subtitleText(), text, 3000);
}

// A subtitle handed over as text (here decoded from GBK bytes, as the players do) is shown.
void MediaEngineTest::externalSubtitleAsGbkText()
{
    QStringDecoder gbk("GBK");
    // isValid is false where the Qt build has no GBK decoder, and the test fails there.
    QVERIFY(gbk.isValid());
    const QString text = gbk.decode(MediaFixtures::instance().gbkSrtBytes());
    QVERIFY(text.contains(MediaFixtures::gbkCueText()));
    QVERIFY(openAndWait(*m_engine, MediaFixtures::instance().videoWithAudio()));
    // Pause on a shown frame: subtitles are timed by the picture.
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 3000);
    m_engine->pause();
    // The arguments are the text, the track title and the language, as the checks below read them
    // back.
    m_engine->addSubtitleText(text, u"Custom"_s, u"custom"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->subtitleTracks().size(), 3, 3000);
    const MediaTrack added = m_engine->subtitleTracks().last();
    QVERIFY(added.external);
    QCOMPARE(added.title, u"Custom"_s);
    QCOMPARE(added.language, u"custom"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->selectedSubtitleTrack(), added.id, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->subtitleText(), MediaFixtures::gbkCueText(), 3000);
}

// Held Down: many opens in a row; the last one plays, and every report that reaches the
// screen belongs to the open that is current at that moment.
void MediaEngineTest::lastOfRapidOpensWins()
{
    QList<quint64> staleReports;
    // A report whose id is not currentRequest at the moment it is delivered is recorded as stale.
    const auto checkCurrent = [&](quint64 id) {
        if (id != m_engine->currentRequest())
            staleReports << id;
    };
    connect(m_engine.get(), &MediaEngine::opened, this, checkCurrent);
    connect(m_engine.get(), &MediaEngine::openFailed, this, checkCurrent);
    // Position and error reports carry no id: they must come only while an open is current
    // and has got that far.
    connect(m_engine.get(), &MediaEngine::positionChanged, this, [&] {
        if (!m_engine->isOpened())
            staleReports << 0;
    });
    QSignalSpy opened(m_engine.get(), &MediaEngine::opened);
    // Keyed by the test's own tag rather than the engine id, so each callback's number of calls
    // can be counted.
    QHash<quint64, QList<MediaEngine::OpenOutcome>> outcomes;
    // Playable, 404, silent, non-media and local addresses, with the multi-track file last so the
    // final open is playable.
    const QStringList addresses{
        m_server->url(u"/live.ts"_s).toString(), m_server->url(u"/missing.ts"_s).toString(),
        m_server->url(u"/silent.ts"_s).toString(), MediaFixtures::instance().notMedia(),
        m_server->url(u"/av.mp4"_s).toString(), MediaFixtures::instance().transportStream(),
        m_server->url(u"/hls/master.m3u8"_s).toString(), MediaFixtures::instance().multiTrack()};
    quint64 last = 0;
    // Three rounds of eight addresses: 24 opens in all.
    for (int round = 0; round < 3; ++round) {
        for (const QString &address : addresses) {
            last = m_engine->open(address, std::nullopt, std::nullopt, this,
                                  [&outcomes, id = m_nextOpenTag++](MediaEngine::OpenOutcome o,
                                                                    const QString &) {
                                      outcomes[id] << o;
                                  });
            // Waits of 0, 15 and 30 ms in rounds 0, 1 and 2.
            QTest::qWait(round * 15);   // some opens get further than others before the next
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty() && opened.last().first().toULongLong() == last, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 3000);
    // Four audio tracks show that the multi-track file is the one playing.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->audioTracks().size(), 4, 3000);   // the multi-track file
    // Until a live open of the silent address, started after it, has timed out.
    MediaEngine witness(MediaEngine::Config{u"null"_s, u"null"_s, MediaEngine::Tuning::LiveTv});
    QSignalSpy witnessError(&witness, &MediaEngine::errorOccurred);
    witness.open(m_server->url(u"/silent.ts"_s).toString(), std::nullopt, std::nullopt);
    // The witness starts after every silent open in the loop, so when it times out, any late
    // report from those opens would already have come.
    QTRY_COMPARE_WITH_TIMEOUT(witnessError.size(), 1, 10000);
    QCOMPARE(staleReports, QList<quint64>());
    QCOMPARE(opened.last().first().toULongLong(), last);
    // All 24 callbacks ran exactly once each, superseded opens included.
    QCOMPARE(outcomes.size(), addresses.size() * 3);
    for (const auto &list : std::as_const(outcomes))
        QCOMPARE(list.size(), 1);
    // The final open's tag must have reported Opened.
    QCOMPARE(outcomes.value(m_nextOpenTag - 1), QList{MediaEngine::OpenOutcome::Opened});
}

// After a new open, nothing of the previous media reaches the screen.
void MediaEngineTest::noStaleReportsAfterReopen()
{
    QVERIFY(openAndWait(*m_engine, m_server->url(u"/av.mp4"_s).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 3000);
    QSignalSpy position(m_engine.get(), &MediaEngine::positionChanged);
    QSignalSpy completed(m_engine.get(), &MediaEngine::completedChanged);
    QSignalSpy error(m_engine.get(), &MediaEngine::errorOccurred);
    QSignalSpy playing(m_engine.get(), &MediaEngine::playingChanged);
    m_engine->open(m_server->url(u"/silent.ts"_s).toString(), std::nullopt, std::nullopt);
    // Right after open, nothing is opened yet: the old media no longer counts.
    QVERIFY(!m_engine->isOpened());
    QTest::qWait(500);   // reports of the old media would be here by now
    QCOMPARE(position.size(), 0);
    QCOMPARE(completed.size(), 0);
    // Exactly one playingChanged, and it is false: the old playback stopped with the new open.
    QCOMPARE(playing.size(), 1);
    QCOMPARE(playing.first().first().toBool(), false);
    QCOMPARE(error.size(), 0);   // the silent server has not timed out yet

    // stop() supersedes too: the time-out of the silent open is never reported.
    m_engine->stop();
    MediaEngine witness(MediaEngine::Config{u"null"_s, u"null"_s, MediaEngine::Tuning::LiveTv});
    QSignalSpy witnessError(&witness, &MediaEngine::errorOccurred);   // its time-out is later
    witness.open(m_server->url(u"/silent.ts"_s).toString(), std::nullopt, std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(witnessError.size(), 1, 10000);
    QCOMPARE(error.size(), 0);
}

// The callback form runs exactly once, with the outcome, on the UI thread.
void MediaEngineTest::openCallbackRunsOnce()
{
    int calls = 0;
    // Value-initialised; the callback overwrites it.
    MediaEngine::OpenOutcome outcome{};
    QString errorText;
    m_engine->open(m_server->url(u"/missing.ts"_s).toString(), std::nullopt, std::nullopt, this,
                   [&](MediaEngine::OpenOutcome o, const QString &e) {
                       ++calls;
                       outcome = o;
                       errorText = e;
                       // A failing QCOMPARE here records the failure and returns from the lambda
                       // only.
                       QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
                   });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    QCOMPARE(outcome, MediaEngine::OpenOutcome::Failed);
    QVERIFY(!errorText.isEmpty());

    // A callback whose context is gone never runs.
    auto *context = new QObject;
    bool ran = false;
    m_engine->open(MediaFixtures::instance().videoWithAudio(), std::nullopt, std::nullopt, context,
                   [&](MediaEngine::OpenOutcome, const QString &) { ran = true; });
    // Deleted before the open can finish, so the callback has no living context.
    delete context;
    QSignalSpy opened(m_engine.get(), &MediaEngine::opened);
    // The open succeeded, so the callback would have run by now if it were going to.
    QVERIFY(opened.wait(5000));
    QVERIFY(!ran);
    // The first open's callback was not called a second time.
    QCOMPARE(calls, 1);
}

TARVIX_TEST_GUILESS_MAIN(MediaEngineTest)
#include "test_media_engine.moc"
