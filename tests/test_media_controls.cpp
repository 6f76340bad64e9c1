/*
 * Drives the program's media-player service from outside, running dbus-send against the session
 * bus for calls and property reads, and listening for PropertiesChanged on a second bus connection
 * through Observer. init starts a fresh root for each test and looks up its MprisService, and
 * cleanup destroys both. So each test talks to a newly registered service. send, property and
 * player wrap one dbus-send run each and return its printed reply as text, so the checks match
 * substrings. controlsTheOpenPlayer opens a two-file choice in a real player page, presses the
 * controls in turn, and checks that the engine, the page's button, the replied properties and the
 * announced changes agree.
 */
#include "app/MyApp.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "files/AudioPlayerPage.h"
#include "files/FileVideoPlayerPage.h"
#include "files/Screens.h"
#include "player/MediaEngine.h"
#include "player/MprisService.h"
#include "support/MediaFixtures.h"
#include "support/ScreenSteps.h"
#include "support/TestSupport.h"
#include "tool/Global.h"
#include "tool/Language.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

namespace {
// Takes the announcements of a player's properties as another program on the bus does.
class Observer final : public QObject {
    Q_OBJECT
public:
    // Every PropertiesChanged payload for the Player interface, in arrival order; titles and
    // statuses filter it again on each call.
    QList<QVariantMap> changes;
    QStringList titles() const
    {
        QStringList list;
        for (const QVariantMap &c : changes) {
            if (!c.contains(u"Metadata"_s))
                continue;
            // The nested dictionary arrives still marshalled as a QDBusArgument, so qdbus_cast
            // unpacks it into a QVariantMap before xesam:title is read.
            const QVariantMap meta = qdbus_cast<QVariantMap>(c.value(u"Metadata"_s).value<QDBusArgument>());
            // A Metadata change without a title adds an empty string, so the list can hold entries
            // that are not file names.
            list << meta.value(u"xesam:title"_s).toString();
        }
        return list;
    }
    QStringList statuses() const
    {
        QStringList list;
        // Only changes that carry PlaybackStatus count; a change of Metadata alone adds nothing
        // here.
        for (const QVariantMap &c : changes) {
            if (c.contains(u"PlaybackStatus"_s))
                list << c.value(u"PlaybackStatus"_s).toString();
        }
        return list;
    }
public slots:
    // The third argument, the names of invalidated properties, is ignored: only values sent in the
    // changed map are checked.
    void onChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        // The signal also comes for other interfaces on the same object path, such as the root
        // interface, and those are dropped.
        if (interface == u"org.mpris.MediaPlayer2.Player"_s)
            changes << changed;
    }
};
} // namespace

// The desktop's media controls as the desktop drives them: dbus-send over the real session
// bus, acting on the player open in the program (real engine, media made by ffmpeg), also
// while another window has the focus.
class MediaControlsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stoppedWithNoPlayer();
    void controlsTheOpenPlayer_data();
    void controlsTheOpenPlayer();

private:
    // dbus-send's reply to a call on the program's object; empty when it failed.
    QString send(const QStringList &call);
    // Reads one property with Properties.Get; callers match dbus-send's text, such as `boolean
    // true`, rather than typed values.
    QString property(const QString &interface, const QString &name);
    // Calls a Player method that takes no arguments. A non-null return only shows that a reply
    // came back.
    QString player(const QString &method);

    // Owns the application for one test, and cleanup resets it.
    std::unique_ptr<MyApp> m_root;
    // Found as a child of m_root, so it is destroyed with the root and must not be used after
    // cleanup.
    MprisService *m_service = nullptr;
    // Lives as long as the test object, so files copied by the first data row are still there for
    // the second.
    QTemporaryDir m_dir;
};

void MediaControlsTest::initTestCase()
{
    // Without a session bus neither the service nor dbus-send can work, so the whole test case
    // skips.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
    TestSupport::isolateStandardPaths();
    Language::setChinese(false);
    // Null outputs let the real engine decode with no screen or sound device.
    Global::instance().videoOutput = u"null"_s;
    Global::instance().audioOutput = u"null"_s;
    auto &f = MediaFixtures::instance();
    // An empty fixture path means making it failed, and lastError says why.
    QVERIFY2(!f.longVideo().isEmpty(), qPrintable(f.lastError()));
    QVERIFY2(!f.longMp3Audio().isEmpty(), qPrintable(f.lastError()));
}

void MediaControlsTest::init()
{
    // Removed before Global::init reads it again, so each test starts from the same empty store.
    TestSupport::removeStore();
    Global::instance().init();
    m_root = TestSupport::startRoot();
    // Waits until the root has a MprisService child, because it may not be there yet when
    // startRoot returns.
    QTRY_VERIFY((m_service = m_root->findChild<MprisService *>()));
    // Only the prefix is checked; send always reads the full name from the service.
    QVERIFY(m_service->serviceName().startsWith(u"org.mpris.MediaPlayer2.tarvix"_s));
}

void MediaControlsTest::cleanup()
{
    // Destroying the root also destroys the service, so the raw pointer is cleared with it.
    m_root.reset();
    m_service = nullptr;
}

QString MediaControlsTest::send(const QStringList &call)
{
    QProcess p;
    // The spy exists before start, so a process that ends at once is still seen.
    QSignalSpy done(&p, &QProcess::finished);
    // The program answers on this thread: wait by spinning its event loop.
    p.start(u"dbus-send"_s, QStringList{u"--session"_s, u"--print-reply"_s, u"--reply-timeout=10000"_s,
                                         u"--dest="_s + m_service->serviceName(), QString::fromLatin1(MprisService::objectPath)}
                                + call);
    // The 15 s wait is longer than dbus-send's own 10 s reply timeout, so a call with no answer
    // ends with dbus-send's failure. A failed or timed-out run returns a null QString, which
    // callers test with isNull.
    if (!done.wait(15000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString MediaControlsTest::property(const QString &interface, const QString &name)
{
    return send({u"org.freedesktop.DBus.Properties.Get"_s, u"string:"_s + interface, u"string:"_s + name});
}

QString MediaControlsTest::player(const QString &method)
{
    return send({u"org.mpris.MediaPlayer2.Player."_s + method});
}

// With no player open: "Stopped", no title, the play controls do nothing; the root interface
// names the program and offers Quit and Raise.
void MediaControlsTest::stoppedWithNoPlayer()
{
    const QString root = u"org.mpris.MediaPlayer2"_s;
    const QString playerIf = u"org.mpris.MediaPlayer2.Player"_s;
    // Each reply is dbus-send's printed form, so matching `boolean true` checks both the type and
    // the value.
    QVERIFY(property(root, u"Identity"_s).contains(u"string \"Tarvix\""_s));
    QVERIFY(property(root, u"CanQuit"_s).contains(u"boolean true"_s));
    QVERIFY(property(root, u"CanRaise"_s).contains(u"boolean true"_s));
    QVERIFY(property(playerIf, u"PlaybackStatus"_s).contains(u"\"Stopped\""_s));
    const QString meta = property(playerIf, u"Metadata"_s);
    // NoTrack is the MPRIS track id for "nothing loaded"; the whole reply is printed if the check
    // fails.
    QVERIFY2(meta.contains(u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s), qPrintable(meta));
    QVERIFY(!meta.contains(u"xesam:title"_s));
    QVERIFY(property(playerIf, u"CanGoNext"_s).contains(u"boolean false"_s));
    // The calls must still get a reply with no player open; the status read afterwards shows that
    // they changed nothing.
    QVERIFY(!player(u"PlayPause"_s).isNull());
    QVERIFY(!player(u"Next"_s).isNull());
    QVERIFY(property(playerIf, u"PlaybackStatus"_s).contains(u"\"Stopped\""_s));
}

void MediaControlsTest::controlsTheOpenPlayer_data()
{
    QTest::addColumn<bool>("video");
    QTest::newRow("file video") << true;
    QTest::newRow("audio") << false;
}

// PlayPause pauses the open player (its button shows it) and plays it again, Next and Previous
// move to the next and previous file, each change announced with PropertiesChanged and read
// back as PlaybackStatus and Metadata's title; Stop leaves the player: "Stopped" again. The
// window need not have the focus.
void MediaControlsTest::controlsTheOpenPlayer()
{
    QFETCH(bool, video);
    Observer observer;
    // A separate named connection receives the signals as another client on the bus would.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"observer"_s);
    QVERIFY(other.connect(m_service->serviceName(), QString::fromLatin1(MprisService::objectPath),
                          u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, &observer,
                          SLOT(onChanged(QString, QVariantMap, QStringList))));
    // Runs on every exit, a failed QVERIFY included, so the next data row can reuse the connection
    // name.
    const auto guard = qScopeGuard([] { QDBusConnection::disconnectFromBus(u"observer"_s); });

    const QString source = video ? MediaFixtures::instance().longVideo() : MediaFixtures::instance().longMp3Audio();
    const QString ext = video ? u".mp4"_s : u".mp3"_s;
    FileChoice choice;
    choice.kind = video ? FileKinds::FileKind::Video : FileKinds::FileKind::Audio;
    // Two copies of one long file give a queue of two with distinct names, so Next and Previous
    // can be told apart by title.
    for (const QString &name : {u"first"_s, u"second"_s}) {
        const QString path = m_dir.filePath(name + ext);
        if (!QFile::exists(path))
            QVERIFY(QFile::copy(source, path));
        choice.items << ScreenSteps::fileItem(name + ext, path);
    }
    if (video)
        QVERIFY(Navigator::instance().open<Screen::FileVideoPlayer>(choice));
    else
        QVERIFY(Navigator::instance().open<Screen::AudioPlayer>(choice));
    // Both page types are PlayerPage, so the engine and title checks work for either row.
    auto *page = qobject_cast<PlayerPage *>(Navigator::instance().top());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->engine()->isPlaying(), 10000);
    const QString playerIf = u"org.mpris.MediaPlayer2.Player"_s;
    QVERIFY(property(playerIf, u"PlaybackStatus"_s).contains(u"\"Playing\""_s));
    // The title is the file name with its extension, for example "first.mp4" in the video row.
    QVERIFY(property(playerIf, u"Metadata"_s).contains(u"string \"first"_s + ext + u'"'));
    // With two items and the first one playing, there is a next item.
    QVERIFY(property(playerIf, u"CanGoNext"_s).contains(u"boolean true"_s));

    // Another window takes the focus; the controls still reach the player.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);

    QVERIFY(!player(u"PlayPause"_s).isNull());
    QTRY_VERIFY(page->engine()->isPaused());
    QTRY_VERIFY(!page->engine()->isPlaying());
    if (video) {
        // A paused page shows the play arrow. playButton is reached through each concrete page
        // type, hence the casts.
        QTRY_COMPARE(static_cast<FileVideoPlayerPage *>(page)->playButton()->glyph(), Icons::playArrow);
    } else {
        QTRY_COMPARE(static_cast<AudioPlayerPage *>(page)->playButton()->glyph(), Icons::playArrow);
    }
    QVERIFY(property(playerIf, u"PlaybackStatus"_s).contains(u"\"Paused\""_s));
    QTRY_VERIFY(observer.statuses().contains(u"Paused"_s));
    // Resumes with Play rather than a second PlayPause, so the explicit method is tested too.
    QVERIFY(!player(u"Play"_s).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(page->engine()->isPlaying(), 10000);

    QVERIFY(!player(u"Next"_s).isNull());
    // A plain QCOMPARE with no retry: the call has already returned its reply, and the page must
    // show the second file by then.
    QCOMPARE(page->mediaTitle(), u"second"_s + ext);
    if (video)
        QCOMPARE(static_cast<FileVideoPlayerPage *>(page)->currentIndex(), 1);
    else
        QCOMPARE(static_cast<AudioPlayerPage *>(page)->queue().index(), 1);
    QVERIFY(property(playerIf, u"Metadata"_s).contains(u"string \"second"_s + ext + u'"'));
    QTRY_VERIFY(observer.titles().contains(u"second"_s + ext));
    QVERIFY(!player(u"Previous"_s).isNull());
    QCOMPARE(page->mediaTitle(), u"first"_s + ext);
    // Uses last() rather than contains(), because "first" was also announced at the start; only
    // the latest title shows that Previous took effect.
    QTRY_COMPARE(observer.titles().last(), u"first"_s + ext);

    // QPointer turns null when the page is destroyed, which shows that Stop closed the player and
    // did not only halt it.
    QPointer<PlayerPage> gone(page);
    QVERIFY(!player(u"Stop"_s).isNull());
    QTRY_VERIFY(!gone);
    // With no page left, the service reports Stopped, as in stoppedWithNoPlayer.
    QTRY_VERIFY(property(playerIf, u"PlaybackStatus"_s).contains(u"\"Stopped\""_s));
    QTRY_COMPARE(observer.statuses().last(), u"Stopped"_s);
}

TARVIX_TEST_MAIN(MediaControlsTest)
#include "test_media_controls.moc"
