#pragma once

#include "models/Item.h"
#include "models/Season.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// Media-server replies made into item records. Replies are JSON objects in PascalCase; a
// member that is null counts as absent (Jellyfin leaves nulls out, Emby sends some), and a
// member of the wrong type counts as absent too, so no reply can fail the reading: the worst
// it gives is fewer entries or empty fields. A list reply carries its entries in "Items"; a
// missing "Items" is an empty list. Pure functions, any thread.
namespace MediaItemReader {

// One page of a list reply: the records made from it, how many entries the reply held
// (records skipped included) and the server's "TotalRecordCount" (-1 when absent).
struct Page {
    QList<Item> items;
    int entries = 0;
    int total = -1;
};

// The tabs of the movie home from the user's libraries: "Favorites" and "Resume" (the
// pseudo-types "favorite" and "resume", ids alike), then one tab per library whose
// "CollectionType" is "movies" or "tvshows" in reply order (id, name, type from the reply).
// No tabs at all when the reply has no entries. Names in the active language.
QList<Item> homeTabs(const QJsonObject &reply);
// The tab the home starts on: the first library (2), or the first tab when there is none.
int firstTab(qsizetype tabCount);

// A page of a library or of the favourites, as the poster grid shows it: movies and series
// as themselves, an episode as its series (id, name and image of the series, type
// "Episode"), anything else skipped. backImage "", year the production year or "".
Page gridPage(const QJsonObject &reply);

// The resume row: every entry, with its backdrop, series and season, episode number, saved
// position and share watched; an episode is named after its series, and its year is the
// episode's own name.
Page resumeList(const QJsonObject &reply);

// The episodes of a season as a play list: id, name, type, series and season.
QList<Item> episodes(const QJsonObject &reply);

// The seasons of a series: id and name of each entry that has an id.
QList<Season> seasons(const QJsonObject &reply);

// Search results: id, type, name, image and year of each movie or series.
Page searchResults(const QJsonObject &reply);

// What a detail reply adds to an item it was given: intro, area, genres, people, director,
// actors, mediaSourceId and the saved position. A person is kept when it has a name and a
// type; one without a picture gets "" as its tag (the page shows the placeholder). At most
// eight persons are kept; the director is the first person of type "Director" and actors the
// first two of type "Actor" joined by ",", wherever they stand in the list.
void readDetails(const QJsonObject &reply, Item &item);
// A detail reply as an item of its own: id, type, name, image, year (or "") and the details.
Item detailOf(const QJsonObject &reply);
// Whether a detail reply marks the item as a favourite.
bool isFavorite(const QJsonObject &reply);

// The stream of a video: the first media source's id and its external subtitle streams.
struct SubtitleStream {
    int index = 0;
    QString displayTitle;
    QString codec;
};
struct MediaSource {
    QString id;
    QList<SubtitleStream> externalSubtitles;
};
std::optional<MediaSource> firstMediaSource(const QJsonObject &reply);

// The playback-information reply: the first media source (its id and external subtitle
// streams), the server's play session id when the reply carries one as text, and the saved
// position only when the reply has a "UserData" with "PlaybackPositionTicks" (neither server
// sends it today).
struct PlaybackInfo {
    std::optional<MediaSource> source;
    std::optional<QString> playSessionId;
    std::optional<qint64> positionTicks;
};
PlaybackInfo playbackInfo(const QJsonObject &reply);

// A saved position in ticks of 100 ns as milliseconds, rounded up; nothing unless above 0.
std::optional<qint64> startPositionMs(qint64 ticks);

// The texts of a JSON array joined with "," in reply order; "" when absent.
QString joined(const QJsonValue &list);

// Whether an id from a reply can stand as one segment of a request's path: neither "." nor
// ".." and without "/" or "\", as given and once percent-decoded. An empty id can.
bool isPathSafeId(const QString &id);
// Whether a reply holds, at any depth, an "Id", "SeriesId" or "SeasonId" text that is not
// path-safe: such a reply is not read at all, since its ids would lead requests elsewhere on
// the server.
bool hasUnsafeId(const QJsonObject &reply);

} // namespace MediaItemReader

// Fuzz entry: any bytes as each kind of reply; aborts when a record breaks its contract.
int fuzzMediaItemReader(const std::uint8_t *data, std::size_t size);
