#pragma once

#include "controls/Navigator.h"
#include "controls/Page.h"
#include "core/FolderPlayList.h"
#include "files/Screens.h"
#include "media_server/Screens.h"
#include "models/Item.h"
#include "models/NetworkFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <optional>

class LoopbackHttpServer;
class LoopbackMediaServer;
class SettingsStore;
class TvPlayerPage;
class MediaServerAddPage;
class MovieHomePage;
class MusicHomePage;
class ServerVideoPlayerPage;

// The steps by which the screen tests and the screenshot tool reach a screen, as a user would
// or as the screen's opener does.
namespace ScreenSteps {

// The page on top, if it is a P.
template <class P>
P *top()
{
    return qobject_cast<P *>(Navigator::instance().top());
}

// A file of a folder's choice: its name, path or address, and its subtitles.
Item fileItem(const QString &name, const QString &url, const QList<JSubtitle> &subtitles = {});
// Opens screen S on the choice; the page on top if it is a P.
template <class P, class S>
P *openFiles(const FileChoice &choice)
{
    if (!Navigator::instance().open<S>(choice))
        return nullptr;
    return top<P>();
}

// The music preview's home, once its first tab lists albums; null when it does not.
MusicHomePage *openMusicHome();

// Makes source the Movies area's current source.
void storeMovieSource(const NetworkFolder &source);
// Selects Movies on the home screen on top; the page it opens if it is the movie home.
MovieHomePage *pressMovies();

// Stands in for the media-server player: keeps what it was opened with. Registered for the
// player's screen, it keeps the detail pages' hand-over from starting playback.
class PlayerProbe final : public Page {
public:
    explicit PlayerProbe(const ServerPlayback &playback)
        : playback(playback)
    {
        setObjectName(QStringLiteral("PlayerProbe"));
    }
    ServerPlayback playback;
};
void registerPlayerProbe();

// Signs in to server as the program does, a Movies source named "Server".
NetworkFolder signInByApi(LoopbackMediaServer &server);
// Opens the detail page of the named entry as its poster would, once it has loaded.
template <class P>
P *openDetail(LoopbackMediaServer &server, const NetworkFolder &source, const QString &name);
// Opens the detail page of an item as its poster would.
void openItemDetail(const NetworkFolder &source, const Item &item);

// Pushes the media-server player on the named entries of server, the one at index playing,
// titled title (the entry's name when empty).
ServerVideoPlayerPage *pushServerPlayer(LoopbackMediaServer &server, const NetworkFolder &source,
                                        const QStringList &names, int index, std::optional<qint64> startMs,
                                        int intervalMs, const QString &title = {});

// The sign-in form on top, if it is one.
MediaServerAddPage *signInForm();

// A channel list of "group|name|/path" entries, each path an address on server.
QString channelPlaylist(const LoopbackHttpServer &server, const QStringList &entries);
// Makes text the active channel list (from url, or a file when empty) and TV open the player.
void activateChannelList(SettingsStore &store, const QString &text, const QString &url = {});
// Selects TV on the home screen on top; the live player once it is ready, else null.
TvPlayerPage *openTvPlayer();
// Channels One, Two and Three on /a.ts, /b.ts and /c.ts with a guide at /guide.xml, around
// now (Unix seconds): One has "Morning News" since ten minutes and "Weather" next, Two (by
// its guide name) "Film", Three nothing.
QString guidePlaylist(LoopbackHttpServer &server, qint64 now);
// Channels "Logo 0" to "Logo 4" with noise pictures of about 10 kB each served under /logos/,
// "Broken Logo" whose picture is not there, and "中央一台" without one.
QString logoPlaylist(LoopbackHttpServer &server);

// A subtitle file whose first cue shows for ten minutes, followed by a few Chinese lines, in
// the given encoding.
QByteArray chineseSrt(const QString &cue, const char *encoding);

} // namespace ScreenSteps

#include "support/LoopbackMediaServer.h"

template <class P>
P *ScreenSteps::openDetail(LoopbackMediaServer &server, const NetworkFolder &source, const QString &name)
{
    const LoopbackMediaServer::Entry *e = server.entry(server.idOf(name));
    if (!e)
        return nullptr;
    Item item;
    item.id = e->id;
    item.type = e->type;
    item.name = e->name;
    item.image = e->primaryTag.isEmpty() ? std::optional<QString>() : e->primaryTag;
    item.year = e->year > 0 ? QString::number(e->year) : QString();
    openItemDetail(source, item);
    auto *page = top<P>();
    [&] {
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 10000);
    }();
    return page;
}
