#include "core/ChannelNavigator.h"
#include "core/ChannelSearch.h"
#include "core/GuideCache.h"
#include "core/MenuNavigator.h"
#include "core/StallWatch.h"
#include "models/ChannelList.h"

#include <QtTest>

#include "support/WiringWarnings.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

ChannelList group(const QString &name, const QList<QStringList> &channelUrls)
{
    ChannelList g{name, {}};
    for (qsizetype i = 0; i < channelUrls.size(); ++i)
        g.channels.append(Channel{name + QString::number(i), name, channelUrls[i]});
    return g;
}

// Three groups of 2, 1 and 3 channels; the first channel has three addresses.
QList<ChannelList> sample()
{
    return {
        group(u"A"_s, {{u"http://a0/1"_s, u"http://a0/2"_s, u"http://a0/3"_s}, {u"http://a1"_s}}),
        group(u"B"_s, {{u"http://b0/1"_s, u"http://b0/2"_s}}),
        group(u"C"_s, {{u"http://c0"_s}, {u"http://c1"_s}, {u"http://c2"_s}}),
    };
}

std::optional<int> stored(const QVariant &v)
{
    return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
}

} // namespace

// Channel stepping, address switching and the channel menu's rules, without a window.
class LiveLogicTest final : public QObject {
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void emptyGroupsAreSteppedOver();
    void restore_data();
    void restore();
    void selectIgnoresPositionsOutsideTheList();
    void playableNeedsAFirstChannel();
    void switchAddress();
    void singleAddressOnlyReports();
    void channelChangeResetsAddress();
    void fallBackStopsAtLastAddress();
    void fallBackGoesRoundFromWhereItStarted();
    void stallWatch_data();
    void stallWatch();
    void initialScroll_data();
    void initialScroll();
    void menuKeys_data();
    void menuKeys();
    void menuClicks();
    void guideCacheKeepsTheLastGuideForADay();
    void searchFold_data();
    void searchFold();
    void searchFindsEachChannelOnce();
};

void LiveLogicTest::step_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("toMenu");
    QTest::addColumn<int>("toChannel");
    QTest::addRow("down within a group") << 1 << 0 << true << 1 << 1;
    QTest::addRow("down to the next group's first") << 1 << 1 << true << 2 << 0;
    QTest::addRow("down from the very last wraps") << 3 << 2 << true << 1 << 0;
    QTest::addRow("up within a group") << 3 << 2 << false << 3 << 1;
    QTest::addRow("up to the previous group's last") << 3 << 0 << false << 2 << 0;
    QTest::addRow("up to a longer group's last") << 2 << 0 << false << 1 << 1;
    QTest::addRow("up from the very first wraps") << 1 << 0 << false << 3 << 2;
}

void LiveLogicTest::step()
{
    QFETCH(int, menu);
    QFETCH(int, channel);
    QFETCH(bool, down);
    QFETCH(int, toMenu);
    QFETCH(int, toChannel);
    ChannelNavigator nav(sample());
    QVERIFY(nav.select(menu, channel));
    down ? nav.next() : nav.previous();
    QCOMPARE(nav.menuIndex(), toMenu);
    QCOMPARE(nav.channelIndex(), toChannel);
    QCOMPARE(nav.currentChannel()->name, sample()[toMenu - 1].channels[toChannel].name);
}

// A stored list can hold a group whose channels all lost their addresses; stepping skips it.
void LiveLogicTest::emptyGroupsAreSteppedOver()
{
    auto groups = sample();
    groups[1].channels.clear();
    ChannelNavigator nav(groups);
    QVERIFY(nav.select(1, 1));
    nav.next();
    QCOMPARE(nav.menuIndex(), 3);
    nav.previous();
    QCOMPARE(nav.menuIndex(), 1);
    QCOMPARE(nav.channelIndex(), 1);
    nav.restore(2, 0);
    QCOMPARE(nav.menuIndex(), 1);
    QVERIFY(nav.currentChannel());
}

void LiveLogicTest::restore_data()
{
    QTest::addColumn<QVariant>("menu");
    QTest::addColumn<QVariant>("channel");
    QTest::addColumn<int>("toMenu");
    QTest::addColumn<int>("toChannel");
    QTest::addRow("nothing stored") << QVariant() << QVariant() << 1 << 0;
    QTest::addRow("stored position") << QVariant(3) << QVariant(1) << 3 << 1;
    QTest::addRow("only the menu index stored") << QVariant(3) << QVariant() << 3 << 0;
    QTest::addRow("only the channel index stored") << QVariant() << QVariant(1) << 1 << 1;
    QTest::addRow("menu index past the groups (list shrank)") << QVariant(4) << QVariant(1) << 1 << 0;
    QTest::addRow("menu index of the sources row") << QVariant(0) << QVariant(1) << 1 << 0;
    QTest::addRow("channel index past its group") << QVariant(2) << QVariant(5) << 2 << 0;
    QTest::addRow("negative channel index") << QVariant(3) << QVariant(-1) << 3 << 0;
}

// Restoring the stored playing position against the current list.
void LiveLogicTest::restore()
{
    QFETCH(QVariant, menu);
    QFETCH(QVariant, channel);
    QFETCH(int, toMenu);
    QFETCH(int, toChannel);
    ChannelNavigator nav(sample());
    nav.switchAddressRight();
    nav.restore(stored(menu), stored(channel));
    QCOMPARE(nav.menuIndex(), toMenu);
    QCOMPARE(nav.channelIndex(), toChannel);
    QCOMPARE(nav.addressIndex(), 0);
}

void LiveLogicTest::selectIgnoresPositionsOutsideTheList()
{
    ChannelNavigator nav(sample());
    QVERIFY(nav.select(3, 2));
    QVERIFY(!nav.select(2, 1));
    QVERIFY(!nav.select(0, 0));
    QVERIFY(!nav.select(4, 0));
    QCOMPARE(nav.menuIndex(), 3);
    QCOMPARE(nav.channelIndex(), 2);
}

// With no groups or an empty first group there is nothing to play and nothing moves.
void LiveLogicTest::playableNeedsAFirstChannel()
{
    ChannelNavigator none;
    QVERIFY(!none.isPlayable());
    none.restore(2, 1);
    none.next();
    none.previous();
    QCOMPARE(none.currentChannel(), nullptr);
    QCOMPARE(none.currentAddress(), QString());
    QVERIFY(!none.fallBack());
    QVERIFY(!none.switchAddressRight().switched);

    auto groups = sample();
    groups[0].channels.clear();
    QVERIFY(!ChannelNavigator(groups).isPlayable());
    QVERIFY(ChannelNavigator(sample()).isPlayable());
}

// Left from the first of three addresses wraps to the third; Right then wraps to the first.
void LiveLogicTest::switchAddress()
{
    ChannelNavigator nav(sample());
    auto s = nav.switchAddressLeft();
    QVERIFY(s.switched);
    QCOMPARE(s.number, 3);
    QCOMPARE(s.count, 3);
    QCOMPARE(nav.currentAddress(), u"http://a0/3"_s);
    s = nav.switchAddressRight();
    QCOMPARE(s.number, 1);
    QCOMPARE(nav.currentAddress(), u"http://a0/1"_s);
    s = nav.switchAddressRight();
    QCOMPARE(s.number, 2);
    QCOMPARE(nav.currentAddress(), u"http://a0/2"_s);
}

// A channel with one address only reports 1/1.
void LiveLogicTest::singleAddressOnlyReports()
{
    ChannelNavigator nav(sample());
    QVERIFY(nav.select(1, 1));
    for (const auto &s : {nav.switchAddressLeft(), nav.switchAddressRight()}) {
        QVERIFY(!s.switched);
        QCOMPARE(s.number, 1);
        QCOMPARE(s.count, 1);
    }
    QCOMPARE(nav.addressIndex(), 0);
}

// Every way of changing channel starts at its first address.
void LiveLogicTest::channelChangeResetsAddress()
{
    ChannelNavigator nav(sample());
    nav.switchAddressLeft();
    nav.previous();
    QCOMPARE(nav.addressIndex(), 0);
    nav.next();
    QCOMPARE(nav.addressIndex(), 0);
    nav.switchAddressLeft();
    QVERIFY(nav.select(2, 0));
    QCOMPARE(nav.addressIndex(), 0);
    QCOMPARE(nav.switchAddressRight().number, 2);
    QCOMPARE(nav.currentAddress(), u"http://b0/2"_s);
}

// A failing stream moves on to the next address; at the last one nothing more happens.
void LiveLogicTest::fallBackStopsAtLastAddress()
{
    ChannelNavigator nav(sample());
    QVERIFY(nav.fallBack());
    QCOMPARE(nav.currentAddress(), u"http://a0/2"_s);
    QVERIFY(nav.fallBack());
    QCOMPARE(nav.currentAddress(), u"http://a0/3"_s);
    QVERIFY(!nav.fallBack());
    QCOMPARE(nav.addressIndex(), 2);
    nav.next();
    QVERIFY(!nav.fallBack());
}

void LiveLogicTest::fallBackGoesRoundFromWhereItStarted()
{
    ChannelNavigator nav(sample());
    nav.startAt(1);   // the address that played well last time
    QCOMPARE(nav.currentAddress(), u"http://a0/2"_s);
    QVERIFY(nav.fallBack());
    QCOMPARE(nav.addressIndex(), 2);
    QVERIFY(nav.fallBack());
    QCOMPARE(nav.addressIndex(), 0);
    QVERIFY(!nav.fallBack());   // every address was tried once
    QCOMPARE(nav.addressIndex(), 0);
    // A manual switch starts a new round from the address chosen.
    nav.switchAddressRight();
    QCOMPARE(nav.addressIndex(), 1);
    QVERIFY(nav.fallBack());
    QVERIFY(nav.fallBack());
    QVERIFY(!nav.fallBack());
    // Out of range is ignored; another channel starts at its first address.
    nav.startAt(3);
    QCOMPARE(nav.addressIndex(), 0);
    nav.next();
    QCOMPARE(nav.addressIndex(), 0);
    QVERIFY(!nav.fallBack());
}

void LiveLogicTest::stallWatch_data()
{
    // Events at milliseconds: "p" a picture, "w" a wait for data, "P"/"R" the user pauses and
    // resumes; then whether it has stalled at the time asked.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<bool>("stalled");
    QTest::newRow("no picture yet") << QStringList{} << qint64(60000) << false;
    QTest::newRow("pictures coming") << QStringList{u"p0"_s, u"p4000"_s, u"p8000"_s} << qint64(12999) << false;
    QTest::newRow("five seconds without one") << QStringList{u"p0"_s, u"p4000"_s} << qint64(9000) << true;
    QTest::newRow("paused") << QStringList{u"p0"_s, u"P1000"_s} << qint64(60000) << false;
    QTest::newRow("resumed, clock starts again") << QStringList{u"p0"_s, u"P1000"_s, u"R60000"_s} << qint64(64999)
                                                << false;
    QTest::newRow("resumed and frozen") << QStringList{u"p0"_s, u"P1000"_s, u"R60000"_s} << qint64(65000) << true;
    QTest::newRow("two waits") << QStringList{u"p0"_s, u"w100"_s, u"p200"_s, u"w300"_s, u"p4000"_s} << qint64(4100)
                               << false;
    QTest::newRow("third wait within a minute")
        << QStringList{u"p0"_s, u"w100"_s, u"w20000"_s, u"p20100"_s, u"w50000"_s, u"p50100"_s} << qint64(50200) << true;
    QTest::newRow("waits spread over more than a minute")
        << QStringList{u"p0"_s, u"w100"_s, u"w30000"_s, u"p30100"_s, u"w61000"_s, u"p61100"_s} << qint64(61200)
        << false;
    QTest::newRow("waits while paused") << QStringList{u"p0"_s, u"P10"_s, u"w100"_s, u"w200"_s, u"w300"_s,
                                                       u"R400"_s, u"p500"_s}
                                        << qint64(600) << false;
}

void LiveLogicTest::stallWatch()
{
    QFETCH(QStringList, events);
    QFETCH(qint64, at);
    QFETCH(bool, stalled);
    StallWatch watch;
    watch.restart();
    for (const QString &e : events) {
        const qint64 t = e.mid(1).toLongLong();
        switch (e.at(0).unicode()) {
        case u'p': watch.picture(t); break;
        case u'w': watch.waiting(true, t); break;
        case u'P': watch.paused(true, t); break;
        case u'R': watch.paused(false, t); break;
        }
    }
    QCOMPARE(watch.stalled(at), stalled);
}

void LiveLogicTest::initialScroll_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("row");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("offset");
    QTest::addRow("half is 18: index 20 jumps 3 rows") << 1280.0 << 36.0 << 20 << 108.0;
    QTest::addRow("index 18 jumps one row") << 1280.0 << 36.0 << 18 << 36.0;
    QTest::addRow("index 17 stays at the top") << 1280.0 << 36.0 << 17 << 0.0;
    QTest::addRow("first row stays at the top") << 1280.0 << 36.0 << 0 << 0.0;
    QTest::addRow("exact half: 720 / 36 / 2 = 10") << 720.0 << 36.0 << 12 << 108.0;
}

// Opening the menu jumps each column so the selected row sits near the middle.
void LiveLogicTest::initialScroll()
{
    QFETCH(double, width);
    QFETCH(double, row);
    QFETCH(int, index);
    QFETCH(double, offset);
    QCOMPARE(MenuNavigator::initialScrollOffset(width, row, index), offset);
}

void LiveLogicTest::menuKeys_data()
{
    using C = MenuNavigator::Column;
    using A = MenuNavigator::Action;
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<C>("column");
    QTest::addColumn<int>("toMenu");
    QTest::addColumn<int>("toChannel");
    QTest::addColumn<A>("action");
    QTest::addColumn<int>("playingRow");

    QTest::addRow("opens in the channel column") << 3 << 1 << u""_s << C::Channel << 3 << 1 << A::None << 1;
    QTest::addRow("down a channel") << 3 << 1 << u"D"_s << C::Channel << 3 << 2 << A::FocusRow << 1;
    QTest::addRow("down stops at the last channel") << 3 << 2 << u"D"_s << C::Channel << 3 << 2 << A::None << 2;
    QTest::addRow("up stops at the first channel") << 1 << 0 << u"U"_s << C::Channel << 1 << 0 << A::None << 0;
    QTest::addRow("left focuses the group column") << 3 << 1 << u"L"_s << C::Menu << 3 << 1 << A::FocusRow << 1;
    QTest::addRow("left twice stays") << 3 << 1 << u"LL"_s << C::Menu << 3 << 1 << A::FocusRow << 1;
    QTest::addRow("down stops at the last group") << 3 << 1 << u"LD"_s << C::Menu << 3 << 1 << A::None << 1;
    QTest::addRow("up loads the group at its first channel") << 3 << 1 << u"LU"_s << C::Menu << 2 << 0 << A::LoadGroup << -1;
    QTest::addRow("right moves into the loaded group") << 3 << 1 << u"LUR"_s << C::Channel << 2 << 0 << A::FocusRow << -1;
    QTest::addRow("select sends the selection, not the playing channel")
        << 3 << 1 << u"LURS"_s << C::Channel << 2 << 0 << A::ChooseChannel << -1;
    QTest::addRow("select in the channel column") << 3 << 1 << u"S"_s << C::Channel << 3 << 1 << A::ChooseChannel << 1;
    QTest::addRow("up to the sources row") << 1 << 1 << u"LU"_s << C::Menu << 0 << 1 << A::FocusRow << -1;
    QTest::addRow("up stops at the sources row") << 1 << 1 << u"LUU"_s << C::Menu << 0 << 1 << A::None << -1;
    QTest::addRow("right on the sources row does nothing") << 1 << 1 << u"LUR"_s << C::Menu << 0 << 1 << A::None << -1;
    QTest::addRow("select on the sources row opens sources") << 1 << 1 << u"LUS"_s << C::Menu << 0 << 1 << A::OpenSources << -1;
    QTest::addRow("down from the sources row loads the first group") << 1 << 1 << u"LUD"_s << C::Menu << 1 << 0 << A::LoadGroup << 1;
    QTest::addRow("select on a group row does nothing") << 2 << 0 << u"LS"_s << C::Menu << 2 << 0 << A::None << 0;
}

// The menu's key table from the player's position.
void LiveLogicTest::menuKeys()
{
    using K = MenuNavigator::Key;
    QFETCH(int, menu);
    QFETCH(int, channel);
    QFETCH(QString, keys);
    QFETCH(MenuNavigator::Column, column);
    QFETCH(int, toMenu);
    QFETCH(int, toChannel);
    QFETCH(MenuNavigator::Action, action);
    QFETCH(int, playingRow);

    MenuNavigator m(sample(), menu, channel);
    auto last = MenuNavigator::Action::None;
    for (const QChar k : keys) {
        const K key = k == u'L' ? K::Left : k == u'R' ? K::Right : k == u'U' ? K::Up
                    : k == u'D' ? K::Down : K::Select;
        last = m.press(key);
    }
    QCOMPARE(m.column(), column);
    QCOMPARE(m.menuIndex(), toMenu);
    QCOMPARE(m.channelIndex(), toChannel);
    QCOMPARE(last, action);
    QCOMPARE(m.playingRow(), playingRow);
    QCOMPARE(m.channels().size(), toMenu == 0 ? 0 : sample()[toMenu - 1].channels.size());
}

// Clicks select rows without moving the key column.
void LiveLogicTest::menuClicks()
{
    using A = MenuNavigator::Action;
    MenuNavigator m(sample(), 1, 1);
    QCOMPARE(m.clickGroupRow(3), A::LoadGroup);
    QCOMPARE(m.menuIndex(), 3);
    QCOMPARE(m.channelIndex(), 0);
    QCOMPARE(m.column(), MenuNavigator::Column::Channel);
    QCOMPARE(m.clickChannelRow(2), A::ChooseChannel);
    QCOMPARE(m.channelIndex(), 2);
    QCOMPARE(m.clickChannelRow(3), A::None);
    QCOMPARE(m.clickGroupRow(4), A::None);
    QCOMPARE(m.clickGroupRow(0), A::OpenSources);
    QCOMPARE(m.menuIndex(), 0);
    QVERIFY(m.channels().isEmpty());
}

// The guide last loaded is taken again for the same addresses within a day of its load, not
// for other addresses nor later; a load that read nothing keeps the guide of the same
// addresses (from then on), while another list's empty guide replaces it.
void LiveLogicTest::guideCacheKeepsTheLastGuideForADay()
{
    const qint64 at = QDateTime::fromString(u"2026-12-17T08:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
    QByteArray xml = "<tv><channel id=\"a\"><display-name>A</display-name></channel>"
                     "<programme start=\"20261217070000 +0000\" stop=\"20261217090000 +0000\" channel=\"a\">"
                     "<title>News</title></programme></tv>";
    QBuffer in(&xml);
    QVERIFY(in.open(QIODevice::ReadOnly));
    auto read = std::make_shared<XmltvGuide>();
    QVERIFY(read->read(in, XmltvGuide::windowAround(at)));
    const std::shared_ptr<const XmltvGuide> full = read;
    const auto empty = std::make_shared<const XmltvGuide>();
    const QStringList mine{u"http://g/1.xml"_s}, other{u"http://g/2.xml"_s};

    GuideCache cache;
    QVERIFY(!cache.fresh(mine, at));
    QCOMPARE(cache.loaded(mine, full, at).guide, full);
    QCOMPARE(cache.fresh(mine, at + GuideCache::refreshSecs - 1)->guide, full);
    QCOMPARE(cache.fresh(mine, at + 10)->loadedAt, at);
    QVERIFY(!cache.fresh(other, at + 10));
    QVERIFY(!cache.fresh(mine, at + GuideCache::refreshSecs));

    const GuideCache::Entry kept = cache.loaded(mine, empty, at + GuideCache::refreshSecs);
    QCOMPARE(kept.guide, full);
    QCOMPARE(kept.loadedAt, at + GuideCache::refreshSecs);
    QCOMPARE(cache.loaded(other, empty, at + 20).guide, empty);
    QVERIFY(!cache.fresh(mine, at + 30));
}

void LiveLogicTest::searchFold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::addRow("case") << u"CCTV News"_s << u"cctv news"_s;
    QTest::addRow("full-width letters and digits") << u"\uFF23\uFF23\uFF34\uFF36\uFF0D\uFF15"_s << u"cctv-5"_s;
    QTest::addRow("ideographic space") << u"A\u3000B"_s << u"a b"_s;
    QTest::addRow("Chinese kept") << u"中央一台"_s << u"中央一台"_s;
    QTest::addRow("accents kept") << u"Télé"_s << u"télé"_s;
    QTest::addRow("full-width capitals") << u"\uFF22\uFF22\uFF23 One"_s << u"bbc one"_s;
}

void LiveLogicTest::searchFold()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(ChannelSearch::fold(text), folded);
}

// Every word must be in the name; a favourite found in Favourites and in its own group is
// listed once, at its own group; blank queries find nothing.
void LiveLogicTest::searchFindsEachChannelOnce()
{
    const Channel news{u"CCTV News"_s, u"News"_s, {u"http://n"_s}};
    const Channel sport{u"ＣＣＴＶ－５ 体育"_s, u"Sport"_s, {u"http://s"_s}};
    const Channel local{u"中央一台"_s, u"News"_s, {u"http://c"_s}};
    const QList<ChannelList> groups{{u"Favourites"_s, {sport}}, {u"News"_s, {news, local}}, {u"Sport"_s, {sport}}};
    using H = ChannelSearch::Hit;
    QCOMPARE(ChannelSearch::find(groups, u"cctv"_s), QList<H>({{2, 0}, {1, 0}}));
    QCOMPARE(ChannelSearch::find(groups, u"ＣＣＴＶ  news"_s), QList<H>({{1, 0}}));
    QCOMPARE(ChannelSearch::find(groups, u"news cctv"_s), QList<H>({{1, 0}}));
    QCOMPARE(ChannelSearch::find(groups, u"体育"_s), QList<H>({{2, 0}}));
    QCOMPARE(ChannelSearch::find(groups, u"一台"_s), QList<H>({{1, 1}}));
    QCOMPARE(ChannelSearch::find(groups, u"cctv-6"_s), QList<H>());
    QCOMPARE(ChannelSearch::find(groups, u"  "_s), QList<H>());
    // Favourites alone (its channel's own group not in the list) keeps the hit there.
    QCOMPARE(ChannelSearch::find(groups.mid(0, 1), u"5"_s), QList<H>({{0, 0}}));
}

TARVIX_TEST_GUILESS_MAIN(LiveLogicTest)
#include "test_live_logic.moc"
