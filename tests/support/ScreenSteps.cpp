/*
 * Shared test steps that drive the app's screens and prepare the data they show. Some helpers
 * build playlists, subtitles or server records and register bodies on a loopback HTTP server.
 * Others simulate key presses or push pages on the Navigator and then return the page found on
 * top, or nullptr when it did not appear or never became ready. The helpers that use QTest waits
 * or verify macros must run inside a test function.
 */
#include "support/ScreenSteps.h"

#include "app/HomePage.h"
#include "app/HomeTile.h"
#include "app/MyApp.h"
#include "atv/TvPlayerPage.h"
#include "core/ChannelListStore.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"
#include "core/SourceStore.h"
#include "files/Screens.h"
#include "media_server/MediaServerAddPage.h"
#include "media_server/MovieCard.h"
#include "media_server/MovieHomePage.h"
#include "media_server/MusicGrideView.h"
#include "media_server/MusicHomePage.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"
#include "tool/Global.h"

#include "controls/FocusList.h"
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace ScreenSteps {

// Builds a minimal Item with the fixed id "0" for playing local files with optional subtitles.
Item fileItem(const QString &name, const QString &url, const QList<JSubtitle> &subtitles)
{
    Item i;
    i.id = u"0"_s;
    i.name = name;
    i.url = url;
    i.subtitles = subtitles;
    return i;
}

MusicHomePage *openMusicHome()
{
    Navigator::instance().open<Screen::MusicHome>();
    auto *page = top<MusicHomePage>();
    // Waits up to QTest::qWaitFor's default timeout for the first grid to hold at least one entry,
    // and returns nullptr when it stays empty. A missing page also yields nullptr.
    if (page && !QTest::qWaitFor([page] { return page->grid(0) && page->grid(0)->list()->count() > 0; }))
        return nullptr;
    return page;
}

// Stores the source as the only movie source and marks it current, through the app's global
// preferences.
void storeMovieSource(const NetworkFolder &source)
{
    SourceStore store(*Global::instance().pref);
    store.saveSources(SourceStore::Area::Movie, {source});
    store.setCurrent(SourceStore::Area::Movie, source);
}

MovieHomePage *pressMovies()
{
    auto *home = top<HomePage>();
    if (!home)
        return nullptr;
    // Moves focus to the movies tile first because the Select key acts on the focused tile.
    home->moviesTile()->setFocus();
    TestSupport::press(Qt::Key_Select);
    return top<MovieHomePage>();
}

// Signs in against the loopback server the way the app's form would, and returns the record from
// the callback retyped as a movie source named "Server".
NetworkFolder signInByApi(LoopbackMediaServer &server)
{
    const QString protocol = server.dialect() == LoopbackMediaServer::Dialect::Emby ? u"Emby"_s : u"Jellyfin"_s;
    const NetworkFolder form = MediaServerForm::check(protocol, {}, u"http://"_s, server.address(),
                                                      LoopbackMediaServer::userName, LoopbackMediaServer::password)
                                   .record;
    bool done = false;
    NetworkFolder record;
    QObject context;
    // The callback fires asynchronously. Its outcome is ignored, and the record it passes is
    // returned even when sign-in failed.
    MediaServerApi::signIn(form, {u"0f8fad5b-d9cb-11e6-9b0d-0242ac120002"_s, u"1.0.0"_s}, &context,
                           [&](const MediaServerApi::Outcome &, const NetworkFolder &r) {
                               done = true;
                               record = r;
                           });
    // QTRY_VERIFY_WITH_TIMEOUT returns from the enclosing function on failure, so it sits inside a
    // void lambda to compile in a function that returns a value. On timeout, this function still
    // returns record.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 15000); }();
    record.type = NetworkFolder::movie;
    record.name = u"Server"_s;
    // Clears the server's request log so that requests the caller later inspects come only after
    // sign-in.
    server.clearRequests();
    return record;
}

// Registers a factory so that opening the server video player screen builds a PlayerProbe from the
// playback instead.
void registerPlayerProbe()
{
    Navigator::instance().registerScreen<Screen::ServerVideoPlayer>(
        [](const ServerPlayback &playback) { return new PlayerProbe(playback); });
}

void openItemDetail(const NetworkFolder &source, const Item &item)
{
    MovieCard::open(source, item);
}

// Builds a playback queue from server entry names and pushes a real ServerVideoPlayerPage
// directly, without going through screen registration.
ServerVideoPlayerPage *pushServerPlayer(LoopbackMediaServer &server, const NetworkFolder &source,
                                        const QStringList &names, int index, std::optional<qint64> startMs,
                                        int intervalMs, const QString &title)
{
    ServerPlayback playback;
    for (const QString &name : names) {
        // Each name must exist on the server, because the looked-up entry is used without a check.
        const auto *e = server.entry(server.idOf(name));
        Item item;
        item.id = e->id;
        item.name = e->name;
        item.type = e->type;
        item.playbackPositionTicks = e->positionTicks;
        // Episodes also get series and season data, with the series name fixed to "Lost" and the
        // season name read from the server's season entry.
        if (e->type == u"Episode"_s) {
            item.seriesName = u"Lost"_s;
            item.seriesId = e->seriesId;
            item.seasonId = e->seasonId;
            item.seasonName = server.entry(e->seasonId)->name;
        }
        playback.items << item;
    }
    playback.index = index;
    // QList::value returns a default Item when index is out of range.
    playback.item = playback.items.value(index);
    // An empty title falls back to the current item's name, or to an empty string when that has
    // none.
    playback.title = title.isEmpty() ? playback.item.name.value_or(QString()) : title;
    playback.startMs = startMs;
    playback.source = source;
    auto *page = new ServerVideoPlayerPage(playback, MyApp::instance()->playbackReports(), intervalMs);
    Navigator::instance().push(page);
    return page;
}

MediaServerAddPage *signInForm()
{
    return top<MediaServerAddPage>();
}

// Each entry is "group|name|path" and must have all three parts. The path becomes an absolute URL
// on the given server.
QString channelPlaylist(const LoopbackHttpServer &server, const QStringList &entries)
{
    QString text = u"#EXTM3U\n"_s;
    for (const QString &e : entries) {
        const QStringList p = e.split(u'|');
        text += u"#EXTINF:-1 group-title=\"%1\",%2\n%3\n"_s.arg(p[0], p[1], server.url(p[2]).toString());
    }
    return text;
}

void activateChannelList(SettingsStore &store, const QString &text, const QString &url)
{
    ChannelListStore lists(store);
    // An empty url registers a file-type list at "/nowhere.m3u", and any other url registers a
    // url-type list.
    const MyChannelList source{u"S"_s, url.isEmpty() ? u"/nowhere.m3u"_s : url, url.isEmpty() ? u"file"_s : u"url"_s};
    // QVERIFY returns early from this function when activation fails, so the state below is then
    // left unchanged.
    QVERIFY(lists.activate(source, text, u"Undefined Group"_s));
    store.setInteger(StoreKeys::tvState, 1);
}

TvPlayerPage *openTvPlayer()
{
    auto *home = top<HomePage>();
    if (!home)
        return nullptr;
    home->tvTile()->setFocus();
    TestSupport::press(Qt::Key_Select);
    auto *player = top<TvPlayerPage>();
    // Waits up to 15 s for the player to report ready, and returns nullptr if it never does or if
    // no player page appeared.
    if (player && !QTest::qWaitFor([player] { return player->ready(); }, 15000))
        return nullptr;
    return player && player->ready() ? player : nullptr;
}

// Serves an XMLTV guide and returns a three-channel playlist pointing at it, with times relative
// to now in seconds.
QString guidePlaylist(LoopbackHttpServer &server, qint64 now)
{
    const auto stamp = [](qint64 secs) {
        return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(u"yyyyMMddhhmmss"_s) + u" +0000"_s;
    };
    // With %1 = now-600, %2 = now+600 and %3 = now+1800, "Morning News" is on air now, "Weather"
    // follows, and "Film" on two.tv spans both.
    const QString guide = uR"(<?xml version="1.0" encoding="UTF-8"?><tv>
<channel id="one.tv"><display-name>First</display-name></channel>
<programme start="%1" stop="%2" channel="one.tv"><title>Morning News</title></programme>
<programme start="%2" stop="%3" channel="one.tv"><title>Weather</title></programme>
<programme start="%1" stop="%3" channel="two.tv"><title>Film</title></programme>
</tv>)"_s.arg(stamp(now - 600), stamp(now + 600), stamp(now + 1800));
    server.setBody(u"/guide.xml"_s, guide.toUtf8(), "application/xml");
    QString text = channelPlaylist(server, {u"A|One|/a.ts"_s, u"A|Two|/b.ts"_s, u"A|Three|/c.ts"_s});
    // Adds the guide URL to the header line, which is left unchanged by channelPlaylist.
    text.replace(u"#EXTM3U\n"_s, u"#EXTM3U url-tvg=\"%1\"\n"_s.arg(server.url(u"/guide.xml"_s).toString()));
    text.replace(u"#EXTINF:-1 group-title=\"A\",One"_s, u"#EXTINF:-1 tvg-id=\"one.tv\" group-title=\"A\",One"_s);
    // Channel One is tagged by tvg-id, channel Two by an upper-case tvg-name, and channel Three
    // has no guide tag.
    text.replace(u"#EXTINF:-1 group-title=\"A\",Two"_s, u"#EXTINF:-1 tvg-name=\"TWO.TV\" group-title=\"A\",Two"_s);
    return text;
}

QString logoPlaylist(LoopbackHttpServer &server)
{
    // Draws a 64x48 PNG whose pixels come from an xorshift sequence seeded from seed, so each
    // index gives a different image.
    const auto logo = [](int seed) {
        QImage image(64, 48, QImage::Format_RGB32);
        quint32 x = 2463534242u + quint32(seed);
        for (int y = 0; y < image.height(); ++y)
            for (int i = 0; i < image.width(); ++i) {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                image.setPixel(i, y, x);
            }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    };
    QStringList entries;
    for (int i = 0; i < 5; ++i) {
        server.setBody(u"/logos/%1.png"_s.arg(i), logo(i), "image/png");
        entries << u"A|Logo %1|/a.ts"_s.arg(i);
    }
    // These two extra channels also carry no tvg-logo at this point.
    entries << u"A|Broken Logo|/a.ts"_s << u"A|中央一台|/a.ts"_s;
    QString text = channelPlaylist(server, entries);
    text.replace(u"#EXTM3U\n"_s, u"#EXTM3U url-logos=\"%1\"\n"_s.arg(server.url(u"/logos/"_s).toString()));
    // The match includes the newline so that only the exact channel name is tagged.
    for (int i = 0; i < 5; ++i)
        text.replace(u"group-title=\"A\",Logo %1\n"_s.arg(i), u"tvg-logo=\"%1.png\" group-title=\"A\",Logo %1\n"_s.arg(i));
    // "gone.png" is never registered on the server, so that logo request has nothing to serve.
    text.replace(u"group-title=\"A\",Broken Logo"_s, u"tvg-logo=\"gone.png\" group-title=\"A\",Broken Logo"_s);
    return text;
}

// The first cue shows cue from 0 to 10 minutes. Cues 2 to 4 follow at 10:00, 11:00 and 12:00, five
// seconds each; for example, i = 1 gives "3\n00:11:00,000 --> 00:11:05,000".
QByteArray chineseSrt(const QString &cue, const char *encoding)
{
    static const QStringList lines{u"你好，今天天气怎么样？"_s, u"我们下午去公园散步吧。"_s, u"好的，我先把工作做完。"_s};
    QString text = u"1\n00:00:00,000 --> 00:10:00,000\n"_s + cue + u"\n\n"_s;
    for (int i = 0; i < lines.size(); ++i)
        text += u"%1\n00:1%2:00,000 --> 00:1%2:05,000\n%3\n\n"_s.arg(i + 2).arg(i).arg(lines.at(i));
    // Encodes with the named codec, such as GBK, so tests can check how the app detects the
    // encoding.
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace ScreenSteps
