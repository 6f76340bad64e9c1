#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "core/SourceSecrets.h"
#include "core/SourceStore.h"
#include "files/LibrarySettingPage.h"
#include "files/NetworkFilesPage.h"
#include "files/Screens.h"
#include "setting/Screens.h"
#include "setting/SettingCell.h"
#include "support/TestSupport.h"
#include "support/WebdavServer.h"
#include "support/WiringWarnings.h"
#include "tool/Global.h"
#include "tool/Keyring.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using TestSupport::press;

namespace {

// Run as test_secrets_keyring, the session bus has the desktop's keyring (tests/keyring.sh);
// run as test_secrets, it has none.
bool keyringRuns()
{
    return qEnvironmentVariableIsSet("TARVIX_TEST_KEYRING");
}

std::optional<QString> keyringEntry(const QString &key)
{
    QObject context;
    bool done = false;
    std::optional<QString> entry;
    Keyring::instance().read(key, &context, [&](std::optional<QString> e) {
        entry = std::move(e);
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return entry;
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What the sealed store holds of the saved sources, unsealed.
QString storedSources(const SettingsStore &store)
{
    QString all;
    for (const QString &name : {StoreKeys::networkFoldersWebdav, StoreKeys::networkFoldersMovie,
                                StoreKeys::networkFoldersMusic, StoreKeys::movieNetworkFolder,
                                StoreKeys::musicNetworkFolder})
        all += store.sealedText(name) + u'\n';
    return all;
}

const QString fields = uR"(Client="Tarvix", Device="Win", DeviceId="d1", Version="1.0.0")"_s;

// The records a store written before keeps, secrets and all.
struct Written {
    NetworkFolder server{.name = u"Nas"_s, .networkAddress = u"http://127.0.0.1:9/dav"_s, .path = u""_s,
                         .userName = u"u"_s, .password = u"pw-webdav"_s, .protocol = NetworkFolder::webdav};
    NetworkFolder films{.name = u"films"_s, .networkAddress = u"http://127.0.0.1:9/dav"_s, .path = u"/films"_s,
                        .userName = u"u"_s, .password = u"pw-webdav"_s, .protocol = NetworkFolder::webdav,
                        .type = NetworkFolder::movie};
    NetworkFolder emby{.name = u"MyEmby"_s, .networkAddress = u"http://127.0.0.1:8"_s, .path = u""_s,
                       .userName = u"alice"_s, .password = u"pw-emby"_s,
                       .auth = uR"(Emby UserId="u1", )"_s + fields, .protocol = NetworkFolder::emby,
                       .userID = u"u1"_s, .token = u"tok-emby"_s, .type = NetworkFolder::movie};
    NetworkFolder jellyfin{.name = u"MyJellyfin"_s, .networkAddress = u"http://127.0.0.1:7"_s, .path = u""_s,
                           .userName = u"bob"_s, .password = u"pw-jelly"_s,
                           .auth = u"MediaBrowser "_s + fields + uR"(, Token="tok-jelly")"_s,
                           .protocol = NetworkFolder::jellyfin, .userID = u"u2"_s, .token = u"tok-jelly"_s,
                           .type = NetworkFolder::music};
    NetworkFolder local{.name = u"Home"_s, .path = u"/home"_s, .protocol = NetworkFolder::localFolder,
                        .type = NetworkFolder::movie};

    void writeTo(SettingsStore &store) const
    {
        store.setSealedJson(StoreKeys::networkFoldersWebdav, NetworkFolder::listToJson({server}));
        store.setSealedJson(StoreKeys::networkFoldersMovie, NetworkFolder::listToJson({films, emby, local}));
        store.setSealedJson(StoreKeys::networkFoldersMusic, NetworkFolder::listToJson({jellyfin}));
        store.setSealedJson(StoreKeys::movieNetworkFolder, emby.toJson());
        store.setSealedJson(StoreKeys::musicNetworkFolder, jellyfin.toJson());
    }
};

NetworkFolder without(NetworkFolder record, std::initializer_list<std::optional<QString> NetworkFolder::*> members)
{
    for (auto member : members)
        record.*member = QString();
    return record;
}

NetworkFolder filled(const NetworkFolder &record)
{
    QObject context;
    std::optional<NetworkFolder> result;
    SourceSecrets::instance().fill(record, &context, [&](const NetworkFolder &r) { result = r; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 15000);
    return result.value_or(NetworkFolder{});
}

} // namespace

// Where the passwords and tokens of saved sources are kept: in the desktop's keyring when one
// answers on the session bus, else sealed in the settings store as before.
class SecretsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storeWrittenBeforeMovesIntoTheKeyring();
    void savedSourcesKeepTheirSecretsInTheKeyring();
    void aSourceOpensWithItsSecret();
    void aboutRowSaysWhereSecretsAreKept();

private:
    std::unique_ptr<MyApp> m_root;
};

void SecretsTest::initTestCase()
{
    TestSupport::isolateStandardPaths();
}

void SecretsTest::init()
{
    TestSupport::removeStore();
}

void SecretsTest::cleanup()
{
    m_root.reset();
}

// At the first start where a keyring answers, the secrets of a store written before move
// into it and the sealed records keep every other member as it was; the home screen does not
// wait for it. A media server keeps only its token (and the authorization carrying it).
void SecretsTest::storeWrittenBeforeMovesIntoTheKeyring()
{
    const Written before;
    {
        SettingsStore store(SettingsStore::defaultPath());
        before.writeTo(store);
    }
    m_root = TestSupport::startRoot();
    QVERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    const SettingsStore store(SettingsStore::defaultPath());
    const SourceStore sources(const_cast<SettingsStore &>(store));
    using N = NetworkFolder;
    if (!keyringRuns()) {
        QTRY_VERIFY(SourceSecrets::instance().keptInOwnStore());
        QTRY_VERIFY(!storedSources(store).contains(u"pw-emby"_s));
        QCOMPARE(sources.servers(), QList<N>{before.server});
        QCOMPARE(sources.sources(SourceStore::Area::Movie),
                 (QList<N>{before.films, without(before.emby, {&N::password}), before.local}));
        QCOMPARE(sources.current(SourceStore::Area::Music), without(before.jellyfin, {&N::password}));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!storedSources(store).contains(u"pw-"_s) && !storedSources(store).contains(u"tok-"_s), 15000);
    const N emby = without(before.emby, {&N::password, &N::token});
    const N jellyfin = without(before.jellyfin, {&N::password, &N::token, &N::auth});
    QCOMPARE(sources.servers(), QList<N>{without(before.server, {&N::password})});
    QCOMPARE(sources.sources(SourceStore::Area::Movie),
             (QList<N>{without(before.films, {&N::password}), emby, before.local}));
    QCOMPARE(sources.sources(SourceStore::Area::Music), QList<N>{jellyfin});
    QCOMPARE(sources.current(SourceStore::Area::Movie), emby);
    QCOMPARE(sources.current(SourceStore::Area::Music), jellyfin);

    QCOMPARE(keyringEntry(u"Webdav u@http://127.0.0.1:9/dav"_s), jsonText({{u"password"_s, u"pw-webdav"_s}}));
    QCOMPARE(keyringEntry(u"Emby alice@http://127.0.0.1:8"_s), jsonText({{u"token"_s, u"tok-emby"_s}}));
    QCOMPARE(keyringEntry(u"Jellyfin bob@http://127.0.0.1:7"_s),
             jsonText({{u"auth"_s, *before.jellyfin.auth}, {u"token"_s, u"tok-jelly"_s}}));
    // Opened, each record has its secrets back; the media servers' passwords are gone.
    QCOMPARE(filled(sources.servers().first()), before.server);
    QCOMPARE(filled(emby), without(before.emby, {&N::password}));
    QCOMPARE(filled(jellyfin), without(before.jellyfin, {&N::password}));
    QCOMPARE(filled(before.local), before.local);
}

// Each save moves the secrets it brings; a record renamed keeps its secret; the secret of an
// account goes from the keyring with the last record that names it.
void SecretsTest::savedSourcesKeepTheirSecretsInTheKeyring()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"s.sqlite"_s));
    SourceStore sources(store);
    const Written w;
    QVERIFY(sources.addServer(w.server));
    sources.addSource(SourceStore::Area::Movie, w.films);
    const QString key = u"Webdav u@http://127.0.0.1:9/dav"_s;
    if (!keyringRuns()) {
        QTRY_VERIFY(SourceSecrets::instance().keptInOwnStore());
        QCOMPARE(sources.servers(), QList<NetworkFolder>{w.server});
        QCOMPARE(filled(sources.servers().first()), w.server);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!storedSources(store).contains(u"pw-webdav"_s), 15000);
    QCOMPARE(keyringEntry(key), jsonText({{u"password"_s, u"pw-webdav"_s}}));
    QVERIFY(sources.rename(std::nullopt, 0, u"Renamed"_s));
    QCOMPARE(filled(sources.servers().first()).password, u"pw-webdav"_s);
    // A password typed again for the same account replaces the one kept.
    NetworkFolder retyped = w.server;
    retyped.password = u"pw-new"_s;
    QVERIFY(sources.addServer(retyped));
    QTRY_VERIFY_WITH_TIMEOUT(!storedSources(store).contains(u"pw-new"_s), 15000);
    QCOMPARE(filled(sources.sources(SourceStore::Area::Movie).first()).password, u"pw-new"_s);
    QVERIFY(sources.remove(std::nullopt, 1));
    QVERIFY(sources.remove(std::nullopt, 0));
    QVERIFY(keyringEntry(key));   // the Movies source still names it
    QVERIFY(sources.remove(SourceStore::Area::Movie, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!keyringEntry(key), 10000);
}

// A WebDAV source whose password is in the keyring opens from the home screen and from its
// sources screen and lists its folder, as one sealed with its password does.
void SecretsTest::aSourceOpensWithItsSecret()
{
    if (!WebdavServer::rcloneAvailable())
        QSKIP("rclone is not installed");
    QTemporaryDir served;
    QVERIFY(QDir().mkpath(served.filePath(u"films"_s)));
    QFile video(served.filePath(u"films/a.mkv"_s));
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.write("0123456789");
    video.close();
    WebdavServer server;
    QVERIFY2(server.start(served.path(), u"u"_s, u"pw-webdav"_s), qPrintable(server.lastError()));
    Written w;
    w.films.networkAddress = server.address();
    {
        SettingsStore store(SettingsStore::defaultPath());
        store.setSealedJson(StoreKeys::networkFoldersMovie, NetworkFolder::listToJson({w.films}));
        store.setSealedJson(StoreKeys::movieNetworkFolder, w.films.toJson());
    }
    m_root = TestSupport::startRoot();
    if (keyringRuns()) {
        const SettingsStore store(SettingsStore::defaultPath());
        QTRY_VERIFY_WITH_TIMEOUT(!storedSources(store).contains(u"pw-webdav"_s), 15000);
    }
    for (const bool fromSources : {false, true}) {
        auto *home = qobject_cast<HomePage *>(Navigator::instance().top());
        QVERIFY(home);
        if (fromSources) {
            QVERIFY(Navigator::instance().open<Screen::MoviesSources>());
            auto *movies = qobject_cast<LibrarySettingPage *>(Navigator::instance().top());
            QVERIFY(movies);
            QTRY_VERIFY(movies->list()->cellAt(0));
            movies->list()->cellAt(0)->setFocus();
        } else {
            home->moviesTile()->setFocus();
        }
        press(Qt::Key_Select);
        NetworkFilesPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(page = qobject_cast<NetworkFilesPage *>(Navigator::instance().top()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 10000);
        QVERIFY2(page->failureReason().isEmpty(), qPrintable(page->failureReason()));
        QCOMPARE(page->shown().size(), 1);
        press(Qt::Key_Escape);
        QTRY_VERIFY(qobject_cast<HomePage *>(Navigator::instance().top()));
    }
}

// Without a keyring the About row of the settings page says that passwords are kept in the
// program's own store; with one it says nothing of it.
void SecretsTest::aboutRowSaysWhereSecretsAreKept()
{
    m_root = TestSupport::startRoot();
    QVERIFY(Navigator::instance().open<Screen::Settings>());
    auto *about = Navigator::instance().top()->findChild<SettingCell *>(u"aboutRow"_s);
    QVERIFY(about);
    if (keyringRuns()) {
        QTRY_COMPARE(Keyring::instance().state(), Keyring::State::Answers);
        QCOMPARE(about->value(), QString());
    } else {
        QTRY_COMPARE(about->value(), u"Passwords are kept in Tarvix's own store"_s);
    }
}

TARVIX_TEST_MAIN(SecretsTest)
#include "test_secrets.moc"
