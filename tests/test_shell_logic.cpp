/*
 * Checks the shell's rules without showing a window. The concepts and static_asserts below test at
 * compile time which argument, callback and result types Navigator's open, replaceTopWith, finish
 * and registerScreen accept. Data-driven QtTest slots then check design-size scaling,
 * locale-to-region detection, the Select press tracker, scroll targets, home-tile routing from a
 * settings store, JSON text building and event-bus delivery. Each _data slot fills named columns
 * that its test slot fetches row by row. The Units test changes a shared singleton and puts its
 * window size back at the end.
 */
#include "app/HomeRouter.h"
#include "atv/Screens.h"
#include "controls/EnsureVisible.h"
#include "controls/RenamePage.h"
#include "controls/Navigator.h"
#include "controls/SelectPressTracker.h"
#include "files/Screens.h"
#include "files/WebdavListPage.h"
#include "support/TestSupport.h"
#include "models/EventBus.h"
#include "tool/JsonText.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"
#include "tool/Units.h"

#include <QTemporaryDir>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;

// A screen opens only with the type of its argument and hands its opener only the type of its
// result; a page closes only with its own result type, and is bound only to a screen with its
// argument and result. A wrong type fails to compile; each pair shows the right one compiles.
template <class S, class... Args>
concept Opens = requires(Navigator &nav, const Args &...args) { nav.open<S>(args...); };
template <class S, class Argument>
concept ReplacesTopWith = requires(Navigator &nav, const Argument &argument) { nav.replaceTopWith<S>(argument); };
template <class P, class R>
concept Finishes = requires(Navigator &nav, P *page, const R &result) { nav.finish(page, result); };
template <class S, class Make>
concept Registers = requires(Navigator &nav, const Make &make) { nav.registerScreen<S>(make); };

static_assert(Opens<Screen::LocalFolder, BrowseFolder> && !Opens<Screen::LocalFolder, NetworkFolder>);
static_assert(Opens<Screen::TvSources> && !Opens<Screen::TvSources, NetworkFolder>);
// A screen that takes an argument rejects both a wrong argument type and no argument at all.
static_assert(!Opens<Screen::LocalFolder, int> && !Opens<Screen::LocalFolder>);
// A callback taking MyChannelList fits TvSourceChoice, but MoviesSourceChoice rejects that same
// callback.
static_assert(Opens<Screen::TvSourceChoice, decltype([](const MyChannelList &) {})>
              && !Opens<Screen::MoviesSourceChoice, decltype([](const MyChannelList &) {})>);
static_assert(Opens<Screen::WebdavAdd> && !Opens<Screen::WebdavAdd, NetworkFolder>);
static_assert(Opens<Screen::Rename, QString> && !Opens<Screen::Rename, NetworkFolder>);
// replaceTopWith checks its argument the same way open does.
static_assert(ReplacesTopWith<Screen::NetworkFolder, BrowseFolder> && !ReplacesTopWith<Screen::NetworkFolder, NetworkFolder>);
static_assert(Opens<Screen::WebdavAdd, decltype([](const NetworkFolder &) {})>
              && !Opens<Screen::WebdavAdd, decltype([](const MyChannelList &) {})>);
static_assert(Opens<Screen::Rename, QString, std::function<void(const QString &)>>
              && !Opens<Screen::Rename, QString, std::function<void(const NetworkFolder &)>>);
static_assert(Finishes<RenamePage, QString> && !Finishes<RenamePage, NetworkFolder>);
// A bare Page cannot finish with a MyChannelList result.
static_assert(Finishes<WebdavListPage, NetworkFolder> && !Finishes<Page, MyChannelList>);
static_assert(Registers<Screen::Rename, decltype([](const QString &n) { return new RenamePage(n); })>);
// A factory whose page type does not match the screen is rejected even though its argument fits.
static_assert(!Registers<Screen::WebdavList, decltype([](Screen::NoArgument) { return new RenamePage({}); })>);
static_assert(!Registers<Screen::Rename, decltype([](const MyChannelList &) { return new RenamePage({}); })>);
// A factory that returns an int instead of a page is rejected.
static_assert(!Registers<Screen::Rename, decltype([](const QString &) { return 0; })>);

// Window-free rules of the application shell.
class ShellLogicTest final : public QObject {
    Q_OBJECT

private slots:
    void designSize_data();
    void designSize();
    void unitsFollowTheWindow();
    void language_data();
    void language();
    void selectPresses_data();
    void selectPresses();
    void ensureVisibleTarget_data();
    void ensureVisibleTarget();
    void homeRoutes_data();
    void homeRoutes();
    void jsonTextEscapes();
    void eventBusDeliversLaterInOrder();
};

void ShellLogicTest::designSize_data()
{
    QTest::addColumn<qreal>("w");
    QTest::addColumn<qreal>("h");
    QTest::addColumn<QSizeF>("design");
    QTest::addRow("16:9") << 1280.0 << 720.0 << QSizeF(640, 360);
    // The minimum window is taller than 16:9, so its width decides the scale and the design size
    // stays 640x360.
    QTest::addRow("minimum window") << 1280.0 << 764.0 << QSizeF(640, 360);
    QTest::addRow("taller than 16:9") << 1024.0 << 768.0 << QSizeF(640, 360);
    // Wider than 16:9, so the height decides: design height 300, width 300 x 2560 / 1080 = 711.11.
    QTest::addRow("ultra wide") << 2560.0 << 1080.0 << QSizeF(711.11, 300);
    // An empty window still yields the base design size.
    QTest::addRow("zero size") << 0.0 << 0.0 << QSizeF(640, 360);
}

void ShellLogicTest::designSize()
{
    QFETCH(qreal, w);
    QFETCH(qreal, h);
    QFETCH(QSizeF, design);
    const QSizeF got = Units::designSizeFor(w, h);
    QVERIFY2(qAbs(got.width() - design.width()) < 0.01 && qAbs(got.height() - design.height()) < 0.01,
             qPrintable(u"%1x%2"_s.arg(got.width()).arg(got.height())));
}

// A resize recomputes the design size and the scale factors at once.
void ShellLogicTest::unitsFollowTheWindow()
{
    auto &u = Units::instance();
    u.setWindowSize(1280, 764);
    // At 1280 wide the design width is 640, so 30 x 1280 / 640 = 60.
    QCOMPARE(u.w(30), 60);
    QCOMPARE(u.sp(12), 24);
    QCOMPARE(u.h(22), 47);   // 22 x 764 / 360
    u.setWindowSize(2560, 1080);
    QCOMPARE(u.designSize().height(), 300.0);
    QCOMPARE(u.w(30), 108);   // 30 x 2560 / 711.1
    QCOMPARE(u.h(30), 108);   // 30 x 1080 / 300
    // Heights under 700 scale as 700; 1280 x 600 is wider than 16:9, so its design height is 300.
    u.setWindowSize(1280, 600);
    QCOMPARE(u.hf(360), 840.0);   // 360 x 700 / 300
    // Units is a singleton, so the minimum window size is restored for the tests that follow.
    u.setWindowSize(1280, 764);
}

void ShellLogicTest::language_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("chinese");
    QTest::addRow("zh_CN") << u"zh_CN.UTF-8"_s << true;
    // The region decides: English in China still counts as Chinese, while Chinese in Taiwan or
    // Hong Kong does not.
    QTest::addRow("en_CN: region decides") << u"en_CN.UTF-8"_s << true;
    QTest::addRow("zh_TW: Chinese language elsewhere") << u"zh_TW.UTF-8"_s << false;
    QTest::addRow("zh_HK") << u"zh_HK"_s << false;
    QTest::addRow("en_US") << u"en_US.UTF-8"_s << false;
    // A script subtag between language and region still finds CN.
    QTest::addRow("script before region") << u"zh_Hans_CN"_s << true;
    QTest::addRow("bcp47") << u"zh-CN"_s << true;
    QTest::addRow("C locale") << u"C"_s << false;
    // An empty locale has no region and is not Chinese.
    QTest::addRow("no locale") << QString() << false;
}

void ShellLogicTest::language()
{
    QFETCH(QString, locale);
    QFETCH(bool, chinese);
    QCOMPARE(Language::isChineseRegion(Language::regionOf(locale)), chinese);
}

void ShellLogicTest::selectPresses_data()
{
    using K = SelectPressTracker::Kind;
    using A = SelectPressTracker::Action;
    QTest::addColumn<QList<int>>("kinds");   // K as int
    QTest::addColumn<QList<bool>>("select");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("actions"); // A as int
    const int down = int(K::KeyDown), up = int(K::KeyUp), other = int(K::Other);
    const int none = int(A::None), ign = int(A::Ignore), pressed = int(A::Pressed), lng = int(A::LongPressed);
    QTest::addRow("short press acts on release")
        << QList<int>{down, up} << QList<bool>{true, true} << QList<qint64>{0, 100} << QList<int>{none, pressed};
    QTest::addRow("held 499 ms is still short")
        << QList<int>{down, down, up} << QList<bool>{true, true, true} << QList<qint64>{0, 450, 499}
        << QList<int>{none, none, pressed};
    // The repeat at 300 ms is under 500, so nothing happens; the one at 520 ms gives the long
    // press; later repeats and the release are ignored.
    QTest::addRow("held 2 s: one long press at the first repeat after 500 ms, nothing on release")
        << QList<int>{down, down, down, down, down, up} << QList<bool>{true, true, true, true, true, true}
        << QList<qint64>{0, 300, 520, 700, 2000, 2000} << QList<int>{none, none, lng, none, none, ign};
    // After the long hold ends, the next press is timed from its own key-down at 1000 ms, so its
    // release at 1100 is a short press.
    QTest::addRow("a new press after a long one starts afresh")
        << QList<int>{down, down, up, down, up} << QList<bool>{true, true, true, true, true}
        << QList<qint64>{0, 600, 650, 1000, 1100} << QList<int>{none, lng, ign, none, pressed};
    // A non-Select key acts at once on each key-down, so its release has nothing left to do.
    QTest::addRow("arrow acts on press and repeat, release ignored")
        << QList<int>{down, down, down, up} << QList<bool>{false, false, false, false}
        << QList<qint64>{0, 50, 100, 120} << QList<int>{pressed, pressed, pressed, ign};
    // The arrow acts on its key-down and its release is ignored; Select is released 200 ms after
    // its press and so is still short.
    QTest::addRow("another key released while Select is held is no Select press")
        << QList<int>{down, down, up, up} << QList<bool>{true, false, false, true}
        << QList<qint64>{0, 50, 100, 200} << QList<int>{none, pressed, ign, pressed};
    // The long press fires at 600 ms; the other key's release, the later Select repeat and the
    // final release all stay swallowed.
    QTest::addRow("another key released during a long hold keeps the hold swallowed")
        << QList<int>{down, down, up, down, up} << QList<bool>{true, true, false, true, true}
        << QList<qint64>{0, 600, 650, 700, 800} << QList<int>{none, lng, ign, none, ign};
    // A long press is found only on a repeated key-down, so a 3 s hold with no repeats is still a
    // short press on release.
    QTest::addRow("no repeats: only short presses")
        << QList<int>{down, up} << QList<bool>{true, true} << QList<qint64>{0, 3000} << QList<int>{none, pressed};
    // An event of another kind returns None, so the caller handles it.
    QTest::addRow("other events are handled")
        << QList<int>{other} << QList<bool>{true} << QList<qint64>{0} << QList<int>{none};
}

// The short/long Select rule: a held key repeats; a long press is seen at the first key-down
// at least 500 ms after the press, once per hold, and its release does nothing.
void ShellLogicTest::selectPresses()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QList<bool>, select);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, actions);
    SelectPressTracker t;
    for (int i = 0; i < kinds.size(); ++i) {
        const auto got = t.onEvent(SelectPressTracker::Kind(kinds[i]), select[i], times[i]);
        QVERIFY2(int(got) == actions[i], qPrintable(u"event %1: got %2"_s.arg(i).arg(int(got))));
    }
}

void ShellLogicTest::ensureVisibleTarget_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    // The row's centre, 900 + 20, minus half the 400 viewport gives 720.
    QTest::addRow("row low in the list is centred") << 900 << 40 << 400 << 2000 << 720;
    // 0 + 20 - 200 = -180 is clamped to 0.
    QTest::addRow("first row clamps to top") << 0 << 40 << 400 << 2000 << 0;
    // 2380 + 20 - 200 = 2200 is clamped to the maximum, 2000.
    QTest::addRow("last row clamps to the end") << 2380 << 40 << 400 << 2000 << 2000;
}

void ShellLogicTest::ensureVisibleTarget()
{
    QFETCH(int, start);
    QFETCH(int, extent);
    QFETCH(int, viewport);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QCOMPARE(EnsureVisible::targetValue(start, extent, viewport, 0.5, maximum), value);
}

void ShellLogicTest::homeRoutes_data()
{
    QTest::addColumn<QString>("movieSource");   // sealed JSON or "" for nothing, "!garbage" for a damaged value
    QTest::addColumn<QString>("musicSource");
    QTest::addColumn<int>("tvState");            // -1 for absent
    QTest::addColumn<int>("tv");
    QTest::addColumn<int>("movies");
    QTest::addColumn<int>("music");
    using T = HomeRoute::Target;
    // Builds a stored source record with a fixed name and path; only its protocol and type vary
    // between rows.
    auto src = [](const char *protocol, const char *type) {
        return u"{\"name\":\"n\",\"path\":\"/tmp\",\"protocol\":\"%1\",\"type\":\"%2\"}"_s.arg(QLatin1String(protocol),
                                                                                             QLatin1String(type));
    };
    // Nothing is stored, so each tile routes to its settings screen.
    QTest::addRow("first run") << QString() << QString() << -1 << int(T::TvSettings) << int(T::MoviesSettings)
                               << int(T::MusicSettings);
    // tvState 1 routes TV to the player; media-server sources route to their home screens.
    QTest::addRow("activated list, servers") << src("Jellyfin", "Movie") << src("Emby", "Music") << 1
                                             << int(T::TvPlayer) << int(T::MovieHome) << int(T::MusicHome);
    // tvState 0 keeps TV on its settings; WebDAV and local sources route to their folder screens.
    QTest::addRow("webdav and local") << src("Webdav", "Movie") << src("LocalFolder", "Music") << 0
                                      << int(T::TvSettings) << int(T::NetworkFolder) << int(T::LocalFolder);
    // An unknown protocol, unreadable text and tvState 2 all fall back to the settings screens.
    QTest::addRow("unknown protocol, damaged value") << src("Ftp", "Movie") << u"!garbage"_s << 2
                                                      << int(T::TvSettings) << int(T::MoviesSettings)
                                                      << int(T::MusicSettings);
}

void ShellLogicTest::homeRoutes()
{
    QFETCH(QString, movieSource);
    QFETCH(QString, musicSource);
    QFETCH(int, tvState);
    QFETCH(int, tv);
    QFETCH(int, movies);
    QFETCH(int, music);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"s.sqlite"_s));
    auto put = [&store](const QString &key, const QString &value) {
        // A leading "!" stores the rest as plain text, not sealed JSON, so the router meets a
        // value it cannot read; an empty value stores nothing.
        if (value.startsWith(u'!'))
            store.setText(key, value.mid(1));
        else if (!value.isEmpty())
            store.setSealedJson(key, value);
    };
    put(StoreKeys::movieNetworkFolder, movieSource);
    put(StoreKeys::musicNetworkFolder, musicSource);
    // Only non-negative rows store a TV state, so -1 leaves the key absent.
    if (tvState >= 0)
        store.setInteger(StoreKeys::tvState, tvState);
    QCOMPARE(int(HomeRouter::tv(store).target), tv);
    QCOMPARE(int(HomeRouter::movies(store).target), movies);
    QCOMPARE(int(HomeRouter::music(store).target), music);
}

// Stored records keep their member order and escape what JSON requires.
void ShellLogicTest::jsonTextEscapes()
{
    // "b" comes before "a" in the output, so members keep the order they were given; the quote,
    // backslash and newline are escaped.
    QCOMPARE(JsonText::object({{u"b"_s, JsonText::quote(u"x\"y\\z\n"_s)}, {u"a"_s, u"null"_s}}),
             u"{\"b\":\"x\\\"y\\\\z\\n\",\"a\":null}"_s);
    // The quoted text is wrapped in brackets because QJsonDocument parses only an array or object
    // at the top level; this round trip shows non-ASCII and control characters come back
    // unchanged.
    const auto doc = QJsonDocument::fromJson(JsonText::quote(u"中\u0001\t"_s).prepend(u'[').append(u']').toUtf8());
    QCOMPARE(doc.array().at(0).toString(), u"中\u0001\t"_s);
}

// fire() returns before any listener runs; listeners run in attachment order, and a listener
// whose context is gone is dropped.
void ShellLogicTest::eventBusDeliversLaterInOrder()
{
    QStringList log;
    QObject first, second;
    auto *gone = new QObject;
    eventBus().on<ChannelListsChangedEvent>(&first, [&log](const ChannelListsChangedEvent &) { log << u"first"_s; });
    eventBus().on<ChannelListsChangedEvent>(gone, [&log](const ChannelListsChangedEvent &) { log << u"gone"_s; });
    eventBus().on<ChannelListsChangedEvent>(&second, [&log](const ChannelListsChangedEvent &) { log << u"second"_s; });
    eventBus().fire(ChannelListsChangedEvent{});
    // gone is deleted after fire() but before delivery, so its listener must not run.
    delete gone;
    // Nothing has run yet because fire() only queues the delivery.
    QVERIFY(log.isEmpty());
    QTRY_COMPARE(log, (QStringList{u"first"_s, u"second"_s}));
    QObject late;
    eventBus().fire(ChannelListsChangedEvent{});   // late does not listen yet: lost for it
    eventBus().on<ChannelListsChangedEvent>(&late, [&log](const ChannelListsChangedEvent &) { log << u"late"_s; });
    eventBus().fire(ChannelListsChangedEvent{});
    // Seven entries: two from the first fire, two from the second (late was not yet listening) and
    // three from the third.
    QTRY_COMPARE(log.size(), 7);
    QCOMPARE(log.mid(2), (QStringList{u"first"_s, u"second"_s, u"first"_s, u"second"_s, u"late"_s}));
}

TARVIX_TEST_GUILESS_MAIN(ShellLogicTest)
#include "test_shell_logic.moc"
