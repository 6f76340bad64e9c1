/*
 * Serves an in-memory media library over HTTP on the loopback interface, speaking either the Emby
 * or the Jellyfin dialect, so that client code can be driven against it. Tests fill the library
 * through add, populate and the fixture methods, and shape behaviour with setFault, setDelay and
 * routes of their own. Each request runs handleRequest, then dispatch: dispatch strips the Emby
 * prefix, applies faults, picks the newest matching route, records undeclared Jellyfin query
 * members, checks the token and runs the route. The request is then logged with its status for
 * requests() and reports(). Routes share m_entries with its id index, the token list filled by
 * sign-in and Quick Connect, and the play clock that orders watched items.
 */
#include "LoopbackMediaServer.h"

#include "LoopbackHttpServer.h"
#include "core/MediaServerApi.h"
#include "core/MediaServerForm.h"

#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <QBuffer>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Gives the upper-case method name that route entries are compared against. Methods outside the
// listed seven become "OTHER", which matches no route registered here.
QByteArray methodName(QHttpServerRequest::Method m)
{
    using M = QHttpServerRequest::Method;
    switch (m) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    default: return "OTHER";
    }
}

// Plain-text answer whose body is the code itself, e.g. status(403) sends the body "403".
LoopbackMediaServer::Response status(int code)
{
    return {code, "text/plain", QByteArray::number(code), {}};
}

// The key="value" pairs of an authorization text after its scheme word; nothing when the
// scheme is not one of schemes (compared case-insensitively).
std::optional<QHash<QString, QString>> authorizationFields(const QByteArray &header, const QStringList &schemes,
                                                           bool decode)
{
    // The scheme is the first word. With no space, indexOf gives -1, so the whole text is the
    // scheme, and mid(space + 1) becomes mid(0), which searches the whole text for pairs.
    const QString text = QString::fromUtf8(header).trimmed();
    const qsizetype space = text.indexOf(u' ');
    const QString scheme = space < 0 ? text : text.left(space);
    if (!std::any_of(schemes.cbegin(), schemes.cend(),
                     [&](const QString &s) { return s.compare(scheme, Qt::CaseInsensitive) == 0; }))
        return std::nullopt;
    QHash<QString, QString> fields;
    // A value cannot hold a double quote, and a key repeated later replaces the earlier one. For
    // example, MediaBrowser Client="App", Token="a%20b" with decode set gives Client=App and
    // Token="a b".
    static const QRegularExpression pair(uR"re((\w+)="([^"]*)")re"_s);
    for (auto it = pair.globalMatch(text.mid(space + 1)); it.hasNext();) {
        const auto m = it.next();
        fields.insert(m.captured(1), decode ? QUrl::fromPercentEncoding(m.captured(2).toUtf8()) : m.captured(2));
    }
    return fields;
}

// The query members of the Jellyfin operations the program uses, as Jellyfin's API
// description (its generated TypeScript client, API 12) declares them; "ApiKey" carries a
// token on every one.
const QHash<QString, QString> &jellyfinOperations()
{
    // Keys have the form "METHOD /pattern" that checkDeclared builds from a route, with {} for
    // each captured segment. Values are space-separated member names and are empty where the
    // operation declares no query members. Members are later compared without regard to case.
    static const QHash<QString, QString> operations{
        {u"GET /Items"_s,
         u"userId maxOfficialRating hasThemeSong hasThemeVideo hasSubtitles hasSpecialFeature hasTrailer adjacentTo "
         "indexNumber parentIndexNumber hasParentalRating isHd is4K locationTypes excludeLocationTypes isMissing "
         "isUnaired minCommunityRating minCriticRating minPremiereDate minDateLastSaved minDateLastSavedForUser "
         "maxPremiereDate hasOverview hasImdbId hasTmdbId hasTvdbId isMovie isSeries isNews isKids isSports "
         "excludeItemIds startIndex limit recursive searchTerm sortOrder parentId fields excludeItemTypes "
         "includeItemTypes filters isFavorite mediaTypes imageTypes sortBy isPlayed genres officialRatings tags years "
         "enableUserData imageTypeLimit enableImageTypes person personIds personTypes studios artists "
         "excludeArtistIds artistIds albumArtistIds contributingArtistIds albums albumIds ids videoTypes "
         "minOfficialRating isLocked isPlaceHolder hasOfficialRating collapseBoxSetItems minWidth minHeight maxWidth "
         "maxHeight is3D seriesStatus nameStartsWithOrGreater nameStartsWith nameLessThan studioIds genreIds "
         "audioLanguages subtitleLanguages enableTotalRecordCount enableImages"_s},
        {u"GET /UserItems/Resume"_s,
         u"userId startIndex limit searchTerm parentId fields mediaTypes enableUserData imageTypeLimit "
         "enableImageTypes excludeItemTypes includeItemTypes enableTotalRecordCount enableImages "
         "excludeActiveSessions"_s},
        {u"GET /Items/{}"_s, u"userId"_s},
        {u"GET /UserViews"_s, u"userId includeExternalContent presetViews includeHidden"_s},
        {u"POST /UserFavoriteItems/{}"_s, u"userId"_s},
        {u"DELETE /UserFavoriteItems/{}"_s, u"userId"_s},
        {u"GET /Shows/{}/Seasons"_s,
         u"userId fields isSpecialSeason isMissing adjacentTo enableImages imageTypeLimit enableImageTypes "
         "enableUserData"_s},
        {u"GET /Shows/{}/Episodes"_s,
         u"userId fields season seasonId isMissing adjacentTo startItemId startIndex limit enableImages "
         "imageTypeLimit enableImageTypes enableUserData sortBy"_s},
        {u"POST /Items/{}/PlaybackInfo"_s,
         u"userId maxStreamingBitrate startTimeTicks audioStreamIndex subtitleStreamIndex maxAudioChannels "
         "mediaSourceId liveStreamId autoOpenLiveStream enableDirectPlay enableDirectStream enableTranscoding "
         "allowVideoStreamCopy allowAudioStreamCopy"_s},
        {u"POST /Sessions/Playing"_s, QString()},
        {u"POST /Sessions/Playing/Progress"_s, QString()},
        {u"POST /Sessions/Playing/Stopped"_s, QString()},
        {u"POST /Users/AuthenticateByName"_s, QString()},
        {u"GET /Shows/NextUp"_s,
         u"userId startIndex limit fields seriesId parentId enableImages imageTypeLimit enableImageTypes "
         "enableUserData nextUpDateCutoff enableTotalRecordCount disableFirstEpisode enableResumable "
         "enableRewatching"_s},
        {u"POST /UserPlayedItems/{}"_s, u"userId datePlayed"_s},
        {u"DELETE /UserPlayedItems/{}"_s, u"userId"_s},
        {u"GET /QuickConnect/Enabled"_s, QString()},
        {u"POST /QuickConnect/Initiate"_s, QString()},
        {u"GET /QuickConnect/Connect"_s, u"secret"_s},
        {u"POST /Users/AuthenticateWithQuickConnect"_s, QString()},
        {u"GET /Items/{}/Images/{}"_s,
         u"maxWidth maxHeight width height quality fillWidth fillHeight tag format percentPlayed unplayedCount blur "
         "backgroundColor foregroundLayer imageIndex"_s},
        {u"GET /Videos/{}/stream"_s,
         u"container static params tag deviceProfileId playSessionId segmentContainer segmentLength minSegments "
         "mediaSourceId deviceId audioCodec enableAutoStreamCopy allowVideoStreamCopy allowAudioStreamCopy "
         "audioSampleRate maxAudioBitDepth audioBitRate audioChannels maxAudioChannels profile level framerate "
         "maxFramerate copyTimestamps startTimeTicks width height maxWidth maxHeight videoBitRate subtitleStreamIndex "
         "subtitleMethod maxRefFrames maxVideoBitDepth requireAvc deInterlace requireNonAnamorphic "
         "transcodingMaxAudioChannels cpuCoreLimit liveStreamId enableMpegtsM2TsMode videoCodec subtitleCodec "
         "transcodeReasons audioStreamIndex videoStreamIndex context streamOptions enableAudioVbrEncoding"_s},
        {u"GET /Videos/{}/{}/Subtitles/{}/{}"_s,
         u"itemId mediaSourceId index format endPositionTicks copyTimestamps addVttTimeMap startPositionTicks"_s},
        {u"GET /MediaSegments/{}"_s, u"includeSegmentTypes"_s},
        {u"GET /Videos/{}/Trickplay/{}/{}"_s, u"mediaSourceId"_s},
    };
    return operations;
}

// The names of Jellyfin's ItemFields enumeration.
bool isJellyfinItemField(const QString &name)
{
    // The list is split once, on the first call. The case-insensitive lookup lets "overview" match
    // "Overview".
    static const QStringList names = u"AirTime CanDelete CanDownload ChannelInfo Chapters Trickplay ChildCount "
                                     "CumulativeRunTimeTicks CustomRating DateCreated DateLastMediaAdded "
                                     "DisplayPreferencesId Etag ExternalUrls Genres ItemCounts MediaSourceCount "
                                     "MediaSources OriginalTitle Overview ParentId Path People PlayAccess "
                                     "ProductionLocations ProviderIds PrimaryImageAspectRatio RecursiveItemCount "
                                     "Settings SeriesStudio SortName SpecialEpisodeNumbers Studios Taglines Tags "
                                     "RemoteTrailers MediaStreams SeasonUserData DateLastRefreshed DateLastSaved "
                                     "RefreshState ChannelImage EnableMediaSourceDisplay Width Height ExtraIds "
                                     "LocalTrailerCount IsHd SpecialFeatureCount"_s.split(u' ');
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Returns the value of the first header whose name matches without regard to case. An absent
// header gives an empty array, the same as an empty value, so callers that must tell the two apart
// use hasHeader.
QByteArray LoopbackMediaServer::Request::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool LoopbackMediaServer::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const Header &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Returns the fully decoded value of the first key that matches without regard to case. A missing
// key gives an empty string, so callers treat missing and empty the same way.
QString LoopbackMediaServer::Request::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Serializes the object as compact JSON with a UTF-8 JSON content type and no extra headers.
LoopbackMediaServer::Response LoopbackMediaServer::Response::json(const QJsonObject &object, int status)
{
    return {status, "application/json; charset=utf-8", QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
}

LoopbackMediaServer::LoopbackMediaServer(Dialect dialect, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_dialect(dialect)
    , m_version(dialect == Dialect::Jellyfin ? u"10.10.3"_s : u"4.8.10.0"_s)
{
    // The user id is the hex MD5 of a fixed name, so it is the same on every run. wrongUser and
    // the sign-in replies use it.
    m_userId = QString::fromLatin1(QCryptographicHash::hash("alice", QCryptographicHash::Md5).toHex());
    // Posters of a few sizes: PNG for the small ones, JPEG for the large.
    for (const int width : {200, 400, 600, 1000}) {
        // Each poster is 1.5 times as high as it is wide, e.g. 400 × 600. Widths up to 400 are
        // saved as PNG and larger ones as JPEG. The Images route tells the two apart by the PNG
        // signature.
        QImage image(width, width * 3 / 2, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((width * 7) % 360, 160, 200));
        QPainter painter(&image);
        painter.fillRect(width / 8, width / 8, width * 3 / 4, width / 2, QColor(20, 20, 40));
        painter.end();
        // m_posters[width] creates the entry, and the buffer writes the encoded image straight
        // into it.
        QBuffer buffer(&m_posters[width]);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, width <= 400 ? "PNG" : "JPEG");
    }
    // addRoute prepends, so where patterns overlap, routes from the later calls here are matched
    // before those from earlier ones.
    addBuiltInRoutes();
    addPlaybackRoutes();
    addExtraRoutes();
    addUserFeatureRoutes();
}

LoopbackMediaServer::~LoopbackMediaServer() = default;

bool LoopbackMediaServer::start()
{
    // Listens only once, on a localhost port chosen by the system. A later call keeps the same
    // port. The result is false when listen gave port 0, that is, when it failed.
    if (m_port == 0)
        m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

void LoopbackMediaServer::stop()
{
    // Closes every listener and aborts open connections, both those under a listening server and
    // those parented to this object. Entries, tokens and m_port stay, so restart can bind the same
    // port again.
    for (QTcpServer *server : servers()) {
        server->close();
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
            socket->abort();
    }
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

bool LoopbackMediaServer::restart()
{
    // Tokens are revoked first, so a client must sign in again after a restart. Because listen is
    // evaluated before "&& listening", every server is retried even after one has failed, and the
    // result is false if any one of them is not listening.
    revokeTokens();
    bool listening = true;
    for (QTcpServer *server : servers())
        listening = (server->isListening() || server->listen(QHostAddress::LocalHost, m_port)) && listening;
    return listening;
}

QString LoopbackMediaServer::address() const
{
    // Built from m_port, so it reads port 0 until start has succeeded.
    return u"http://127.0.0.1:%1"_s.arg(m_port);
}

QString LoopbackMediaServer::prefix() const
{
    // dispatch accepts Emby paths both with and without this prefix.
    return m_dialect == Dialect::Emby ? u"/emby"_s : QString();
}

QString LoopbackMediaServer::newId()
{
    // The counter is never reset by clear, so ids stay distinct across clears. Emby ids are
    // decimal, the n-th being 100000 + n. Jellyfin ids are the 32-digit hex MD5 of the counter's
    // decimal text.
    const int n = m_nextId++;
    if (m_dialect == Dialect::Emby)
        return QString::number(100000 + n);
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Md5).toHex());
}

void LoopbackMediaServer::clear()
{
    // Only the library is emptied. Segments, thumbnails, subtitles, tokens, the request log and
    // the id counter stay as they are.
    m_entries.clear();
    m_index.clear();
}

QString LoopbackMediaServer::add(Entry entry)
{
    // An entry with an empty id gets a fresh one. A given id that already exists points m_index at
    // the newer entry, while the older one stays in m_entries and still shows in listings.
    if (entry.id.isEmpty())
        entry.id = newId();
    // Without a creation time, an entry gets a fixed base time plus one minute for each entry
    // already stored, so DateCreated sorting follows insertion order. For example, the fifth entry
    // gets the base time plus four minutes.
    if (!entry.created.isValid())
        entry.created = QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(60 * m_entries.size());
    // The size before the append is the position the entry will take.
    m_index.insert(entry.id, m_entries.size());
    m_entries.append(entry);
    return entry.id;
}

LoopbackMediaServer::Entry *LoopbackMediaServer::entry(const QString &id)
{
    const auto it = m_index.constFind(id);
    // The pointer goes into m_entries and holds only until the next add or clear, since either can
    // move or drop the list's storage.
    return it == m_index.cend() ? nullptr : &m_entries[*it];
}

// Returns the first CollectionFolder whose name matches exactly, or an empty string if there is
// none.
QString LoopbackMediaServer::libraryId(const QString &name) const
{
    for (const Entry &e : m_entries) {
        if (e.type == u"CollectionFolder"_s && e.name == name)
            return e.id;
    }
    return {};
}

// Returns the first entry of any type with this exact name. populate relies on "Pilot" being
// unique.
QString LoopbackMediaServer::idOf(const QString &name) const
{
    for (const Entry &e : m_entries) {
        if (e.name == name)
            return e.id;
    }
    return {};
}

QString LoopbackMediaServer::addLibrary(const QString &name, const QString &collectionType)
{
    Entry e;
    e.name = name;
    e.type = u"CollectionFolder"_s;
    e.collectionType = collectionType;
    // The "view" tag gives every library a Primary image, so the Images route serves a poster for
    // it.
    e.primaryTag = u"view"_s;
    return add(e);
}

QStringList LoopbackMediaServer::addMovies(const QString &libraryId, int count, const QString &namePrefix)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i) {
        Entry e;
        // The number is padded to four digits, e.g. prefix "Film" with i = 7 gives "Film 0007", so
        // name order matches number order.
        e.name = u"%1 %2"_s.arg(namePrefix).arg(i, 4, 10, QLatin1Char('0'));
        e.type = u"Movie"_s;
        e.libraryId = libraryId;
        // Every seventh movie has year 0, which itemJson leaves out (Jellyfin) or sends as null
        // (Emby). Other movies get 1950 + (13·i mod 75), e.g. i = 3 gives 1989. Every fifth movie
        // has no primary image and every third has a backdrop.
        e.year = i % 7 == 0 ? 0 : 1950 + (i * 13) % 75;
        e.primaryTag = i % 5 == 0 ? QString() : u"poster%1"_s.arg(i);
        if (i % 3 == 0)
            e.backdropTags = {u"back%1"_s.arg(i)};
        ids.append(add(e));
    }
    return ids;
}

void LoopbackMediaServer::populate(int movieCount)
{
    const QString movies = addLibrary(u"Movies"_s, u"movies"_s);
    const QStringList movieIds = addMovies(movies, movieCount);
    const QString shows = addLibrary(u"Shows"_s, u"tvshows"_s);
    const QString music = addLibrary(u"Music"_s, u"music"_s);
    for (const QString &name : {u"Album One"_s, u"Album Two"_s})
        add({.name = name, .type = u"MusicAlbum"_s, .libraryId = music, .year = 2001, .primaryTag = u"cover"_s});

    // Adds the series, then its seasons numbered from 1, then each season's episodes, all in the
    // Shows library. The series id is returned. With poster false the series has no primary tag.
    auto series = [&](const QString &name, int year, bool poster, const QList<QList<std::pair<int, QString>>> &seasons) {
        const QString sid = add({.name = name, .type = u"Series"_s, .libraryId = shows, .year = year,
                                 .primaryTag = poster ? u"series-"_s + name : QString()});
        for (qsizetype s = 0; s < seasons.size(); ++s) {
            const QString seasonId = add({.name = u"Season %1"_s.arg(s + 1), .type = u"Season"_s, .libraryId = shows,
                                          .seriesId = sid, .indexNumber = int(s + 1)});
            for (const auto &[number, title] : seasons[s])
                add({.name = title, .type = u"Episode"_s, .libraryId = shows, .seriesId = sid, .seasonId = seasonId,
                     .indexNumber = number, .primaryTag = u"episode"_s});
        }
        return sid;
    };
    // Lost's episode numbers run on across seasons (5 to 7 in season 2). Bluey has year 0 and no
    // poster.
    const QString lost = series(u"Lost"_s, 2004, true,
                                {{{1, u"Opening"_s}, {2, u"Second"_s}, {3, u"Pilot"_s}, {4, u"Fourth"_s}},
                                 {{5, u"Fifth"_s}, {6, u"Sixth"_s}, {7, u"Seventh"_s}}});
    series(u"Dark"_s, 2017, true, {{{1, u"Secrets"_s}, {2, u"Lies"_s}}});
    series(u"Bluey"_s, 0, false, {{{1, u"Magic Xylophone"_s}}});

    // The detail fixtures need at least one movie, and the second group needs three. With fewer
    // movies, only the series fixtures at the end apply.
    if (!movieIds.isEmpty()) {
        Entry *first = entry(movieIds.first());
        first->favorite = true;
        first->overview = u"The first film of the shelf."_s;
        first->genres = {u"Drama"_s, u"Sci-Fi"_s};
        first->countries = {u"United States"_s, u"United Kingdom"_s};
        QJsonArray people;
        for (int i = 1; i <= 8; ++i)
            people.append(QJsonObject{{u"Id"_s, u"person%1"_s.arg(i)}, {u"Name"_s, u"Actor %1"_s.arg(i)},
                                      {u"Type"_s, u"Actor"_s}, {u"Role"_s, u"Role %1"_s.arg(i)},
                                      {u"PrimaryImageTag"_s, u"face%1"_s.arg(i)}});
        // The director has no picture, and stands after eight others.
        people.append(QJsonObject{{u"Id"_s, u"person9"_s}, {u"Name"_s, u"Jane Director"_s}, {u"Type"_s, u"Director"_s}});
        first->people = people;
        first->mediaStreams = QJsonArray{
            QJsonObject{{u"Type"_s, u"Video"_s}, {u"Index"_s, 0}, {u"IsExternal"_s, false}, {u"Codec"_s, u"h264"_s}},
            QJsonObject{{u"Type"_s, u"Subtitle"_s}, {u"Index"_s, 2}, {u"IsExternal"_s, true},
                        {u"DisplayTitle"_s, u"Chinese - SUBRIP - External"_s}, {u"Codec"_s, u"subrip"_s}}};
    }
    if (movieIds.size() > 2) {
        entry(movieIds[2])->favorite = true;
        Entry *started = entry(movieIds[1]);
        // Just over 1,200,000 ms. Being positive, it puts the second movie in the resume list with
        // 33.3 percent played.
        started->positionTicks = 12000000001;
        started->playedPercentage = 33.3;
        started->backdropTags = {u"back-started"_s};
    }
    // Lost and Pilot were added above, so neither lookup can come back null here. Pilot is half
    // watched at 600,000 ms.
    entry(lost)->favorite = true;
    Entry *pilot = entry(idOf(u"Pilot"_s));
    pilot->positionTicks = 6000000000;
    pilot->playedPercentage = 50;
}

void LoopbackMediaServer::addDetailFixtures()
{
    // Meant to run after populate. The two guarded updates are skipped when their items are
    // missing. If the libraries are missing, libraryId returns an empty string and the new entries
    // carry an empty libraryId, so they show only in listings without a ParentId.
    if (Entry *first = entry(idOf(u"Movie 0001"_s))) {
        // Replaces the two streams set by populate with video, audio and three subtitles, of which
        // one is embedded and two are external.
        first->mediaStreams = QJsonArray{
            QJsonObject{{u"Type"_s, u"Video"_s}, {u"Index"_s, 0}, {u"IsExternal"_s, false}, {u"Codec"_s, u"h264"_s}},
            QJsonObject{{u"Type"_s, u"Audio"_s}, {u"Index"_s, 1}, {u"IsExternal"_s, false}, {u"Codec"_s, u"aac"_s}},
            QJsonObject{{u"Type"_s, u"Subtitle"_s}, {u"Index"_s, 2}, {u"IsExternal"_s, true},
                        {u"DisplayTitle"_s, u"Chinese - SUBRIP - External"_s}, {u"Codec"_s, u"subrip"_s}},
            QJsonObject{{u"Type"_s, u"Subtitle"_s}, {u"Index"_s, 3}, {u"IsExternal"_s, false},
                        {u"DisplayTitle"_s, u"English - MOV_TEXT"_s}, {u"Codec"_s, u"mov_text"_s}},
            QJsonObject{{u"Type"_s, u"Subtitle"_s}, {u"Index"_s, 4}, {u"IsExternal"_s, true},
                        {u"DisplayTitle"_s, u"English - ASS - External"_s}, {u"Codec"_s, u"ass"_s}}};
    }
    if (Entry *lost = entry(idOf(u"Lost"_s))) {
        lost->overview = u"Survivors of a plane crash on a strange island."_s;
        lost->genres = {u"Drama"_s, u"Mystery"_s};
        QJsonArray people;
        const QStringList names{u"Ann Actor"_s, u"Ben Actor"_s, u"Cy Actor"_s};
        for (qsizetype i = 0; i < names.size(); ++i)
            people.append(QJsonObject{{u"Id"_s, u"lost-person%1"_s.arg(i)}, {u"Name"_s, names[i]},
                                      {u"Type"_s, u"Actor"_s}, {u"PrimaryImageTag"_s, u"face"_s}});
        lost->people = people;
    }
    const QString shows = libraryId(u"Shows"_s);
    add({.name = u"Quiet"_s, .type = u"Series"_s, .libraryId = shows, .year = 2020, .primaryTag = u"series-quiet"_s});
    const QString movies = libraryId(u"Movies"_s);
    // The names hold characters that need URL encoding: &, #, %, +, spaces and non-Latin text.
    for (const QString &name : {u"Tom & Jerry #1"_s, u"100% Pure + Simple"_s, u"流浪 地球"_s})
        add({.name = name, .type = u"Movie"_s, .libraryId = movies, .year = 2019, .primaryTag = u"special"_s});
}

// Id, Type, ServerId, ImageTags, BackdropImageTags and UserData are always present. Other members
// appear only when their field is set. With details, the detail members and the dialect's extras
// are added.
QJsonObject LoopbackMediaServer::itemJson(const Entry &e, bool details) const
{
    QJsonObject o{{u"Id"_s, e.id}, {u"Type"_s, e.type}, {u"ServerId"_s, u"loopback"_s}};
    if (!e.name.isEmpty())
        o.insert(u"Name"_s, e.name);
    if (!e.collectionType.isEmpty())
        o.insert(u"CollectionType"_s, e.collectionType);
    // Jellyfin leaves out what is null; Emby sends some nulls.
    if (e.year > 0)
        o.insert(u"ProductionYear"_s, e.year);
    else if (m_dialect == Dialect::Emby)
        o.insert(u"ProductionYear"_s, QJsonValue::Null);
    QJsonObject tags;
    if (!e.primaryTag.isEmpty())
        tags.insert(u"Primary"_s, e.primaryTag);
    // ImageTags is an empty object, and BackdropImageTags an empty array, when the entry has no
    // images.
    o.insert(u"ImageTags"_s, tags);
    o.insert(u"BackdropImageTags"_s, QJsonArray::fromStringList(e.backdropTags));
    // Series name and poster tag are read from the series entry as it is now. An unknown series id
    // drops all three members. SeasonId is sent even when the season is unknown, but SeasonName
    // only when it is found.
    if (!e.seriesId.isEmpty()) {
        const auto series = m_index.constFind(e.seriesId);
        if (series != m_index.cend()) {
            const Entry &s = m_entries[*series];
            o.insert(u"SeriesId"_s, s.id);
            o.insert(u"SeriesName"_s, s.name);
            if (!s.primaryTag.isEmpty())
                o.insert(u"SeriesPrimaryImageTag"_s, s.primaryTag);
        }
    }
    if (!e.seasonId.isEmpty()) {
        const auto season = m_index.constFind(e.seasonId);
        o.insert(u"SeasonId"_s, e.seasonId);
        if (season != m_index.cend())
            o.insert(u"SeasonName"_s, m_entries[*season].name);
    }
    if (e.indexNumber > 0)
        o.insert(u"IndexNumber"_s, e.indexNumber);
    QJsonObject user{{u"PlaybackPositionTicks"_s, e.positionTicks}, {u"IsFavorite"_s, e.favorite},
                     {u"Played"_s, e.played}, {u"Key"_s, e.id}};
    // For a series or season, unplayed episodes are those whose seriesId or seasonId is this item.
    // Played is then overridden, true only when none are left, so a series without episodes counts
    // as played. For example, Dark with one of its two episodes played gives UnplayedItemCount 1
    // and Played false.
    if (e.type == u"Series"_s || e.type == u"Season"_s) {
        int unplayed = 0;
        for (const Entry &c : m_entries) {
            if (c.type == u"Episode"_s && (c.seriesId == e.id || c.seasonId == e.id) && !c.played)
                ++unplayed;
        }
        user.insert(u"UnplayedItemCount"_s, unplayed);
        user.insert(u"Played"_s, unplayed == 0);
    }
    // PlayedPercentage is sent only for an item with a saved position.
    if (e.positionTicks > 0)
        user.insert(u"PlayedPercentage"_s, e.playedPercentage);
    o.insert(u"UserData"_s, user);
    if (details) {
        if (!e.overview.isEmpty())
            o.insert(u"Overview"_s, e.overview);
        o.insert(u"Genres"_s, QJsonArray::fromStringList(e.genres));
        o.insert(u"ProductionLocations"_s, QJsonArray::fromStringList(e.countries));
        o.insert(u"People"_s, e.people);
        // Here the media source id is the item id in both dialects. playbackInfo and Trickplay use
        // mediaSourceIdOf instead.
        if (e.type == u"Movie"_s || e.type == u"Episode"_s)
            o.insert(u"MediaSources"_s, QJsonArray{QJsonObject{{u"Id"_s, e.id}, {u"Container"_s, u"mkv"_s},
                                                               {u"MediaStreams"_s, e.mediaStreams}}});
        addExtraMembers(e, o);
    }
    return o;
}

// Picks the smallest of 200, 400 and 600 that is at least maxWidth, and 1000 above that. For
// example, 450 gives the 600 JPEG, and 0 or any negative value gives the 200 PNG.
QByteArray LoopbackMediaServer::poster(int maxWidth) const
{
    for (const int width : {200, 400, 600}) {
        if (maxWidth <= width)
            return m_posters.value(width);
    }
    return m_posters.value(1000);
}

// The pattern is split on '/' with empty parts dropped, so a leading slash makes no difference.
// dispatch demands a known token for a route only when authenticated is set.
void LoopbackMediaServer::addRoute(const QByteArray &method, const QString &pattern, Route route, bool authenticated)
{
    // Routes added later are tried first, so a test can put its own in front of a built-in one.
    m_routes.prepend({method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(route), authenticated});
}

// Prepending lets the newest fault win over older ones with the same or a shorter matching suffix.
// An earlier fault for the same suffix stays in the list, shadowed.
void LoopbackMediaServer::setFault(const QString &pathSuffix, const Fault &fault)
{
    m_faults.prepend({pathSuffix, fault});
}

// Any delay for the same suffix is replaced, and ms of zero or less only removes it. handleRequest
// matches delays against the path as received, including an /emby prefix.
void LoopbackMediaServer::setDelay(const QString &pathSuffix, int ms)
{
    m_delays.removeIf([&](const auto &d) { return d.first == pathSuffix; });
    if (ms > 0)
        m_delays.prepend({pathSuffix, ms});
}

// The suffix is matched against the path as received, so Emby requests keep their /emby prefix
// here. An empty suffix returns the whole log in arrival order.
QList<LoopbackMediaServer::Request> LoopbackMediaServer::requests(const QString &pathSuffix) const
{
    QList<Request> found;
    for (const Request &r : m_requests) {
        if (r.path.endsWith(pathSuffix))
            found.append(r);
    }
    return found;
}

// Jellyfin looks at the percent-decoded Token in a MediaBrowser Authorization header, then the
// ApiKey query. Emby tries X-Emby-Token, then X-Emby-Authorization, then Authorization (Emby or
// MediaBrowser scheme, not decoded), then api_key. A header that is present but has no Token falls
// through to the next source.
QString LoopbackMediaServer::tokenOf(const Request &request) const
{
    if (m_dialect == Dialect::Jellyfin) {
        const auto fields = authorizationFields(request.header("Authorization"), {u"MediaBrowser"_s}, true);
        if (fields && fields->contains(u"Token"_s))
            return fields->value(u"Token"_s);
        return request.queryValue(u"ApiKey"_s);
    }
    if (request.hasHeader("X-Emby-Token"))
        return QString::fromUtf8(request.header("X-Emby-Token"));
    for (const QByteArray name : {QByteArray("X-Emby-Authorization"), QByteArray("Authorization")}) {
        const auto fields = authorizationFields(request.header(name), {u"Emby"_s, u"MediaBrowser"_s}, false);
        if (fields && fields->contains(u"Token"_s))
            return fields->value(u"Token"_s);
    }
    return request.queryValue(u"api_key"_s);
}

bool LoopbackMediaServer::hasClientFields(const Request &request) const
{
    std::optional<QHash<QString, QString>> fields;
    if (m_dialect == Dialect::Jellyfin)
        fields = authorizationFields(request.header("Authorization"), {u"MediaBrowser"_s}, true);
    else
        fields = authorizationFields(request.header(request.hasHeader("X-Emby-Authorization") ? "X-Emby-Authorization"
                                                                                              : "Authorization"),
                                     {u"Emby"_s, u"MediaBrowser"_s}, false);
    if (!fields)
        return false;
    // All four client fields must be present and non-empty. Missing any one of them makes sign-in
    // and Quick Connect Initiate answer 400.
    for (const QString &key : {u"Client"_s, u"Device"_s, u"DeviceId"_s, u"Version"_s}) {
        if (fields->value(key).isEmpty())
            return false;
    }
    return true;
}

std::optional<LoopbackMediaServer::Response> LoopbackMediaServer::wrongUser(const Request &request,
                                                                            const QString &userInPath) const
{
    // A user id in the path wins over the userId query. Naming no user passes. Any other id than
    // m_userId gives 403. The empty optional lets callers write value_or with the real answer.
    const QString named = userInPath.isEmpty() ? request.queryValue(u"userId"_s) : userInPath;
    if (!named.isEmpty() && named != m_userId)
        return status(403);
    return std::nullopt;
}

LoopbackMediaServer::Response LoopbackMediaServer::signIn(const Request &request)
{
    // Missing client fields give 400 before the credentials are looked at. A body that is not a
    // JSON object reads as empty and gives 401.
    if (!hasClientFields(request))
        return status(400);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.value(u"Username"_s).toString() != userName || body.value(u"Pw"_s).toString() != password)
        return status(401);
    // The token is 32 hex digits: two random 64-bit numbers, each zero-padded to 16. Every sign-in
    // adds a new token, and earlier ones stay valid until revoked.
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0')
        + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
    m_tokens.append(token);
    return Response::json({{u"User"_s, QJsonObject{{u"Id"_s, m_userId}, {u"Name"_s, userName}}},
                           {u"AccessToken"_s, token},
                           {u"ServerId"_s, u"loopback"_s},
                           {u"SessionInfo"_s, QJsonObject{{u"UserId"_s, m_userId}}}});
}

LoopbackMediaServer::Response LoopbackMediaServer::views(const Request &)
{
    QJsonArray list;
    // Lists every library in insertion order, with no paging and no user filter.
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.type == u"CollectionFolder"_s)
            list.append(itemJson(e));
    }
    return Response::json({{u"Items"_s, list}, {u"TotalRecordCount"_s, list.size()}});
}

LoopbackMediaServer::Response LoopbackMediaServer::items(const Request &request, const QString &userInPath)
{
    if (auto refused = wrongUser(request, userInPath))
        return *refused;
    const QString parent = request.queryValue(u"ParentId"_s);
    const QStringList types = request.queryValue(u"IncludeItemTypes"_s).split(u',', Qt::SkipEmptyParts);
    const bool favourites = request.queryValue(u"Filters"_s).split(u',').contains(u"IsFavorite"_s);
    const QString term = request.queryValue(u"SearchTerm"_s);
    QList<const Entry *> found;
    for (const Entry &e : std::as_const(m_entries)) {
        // Libraries are never listed. ParentId is compared only with libraryId, so with a library
        // as parent, series, seasons and episodes come back together. The type list is compared
        // with case. Filters must hold exactly "IsFavorite" among its comma-separated values.
        if (e.type == u"CollectionFolder"_s || (!parent.isEmpty() && e.libraryId != parent))
            continue;
        if ((!types.isEmpty() && !types.contains(e.type)) || (favourites && !e.favorite))
            continue;
        if (!term.isEmpty() && !e.name.contains(term, Qt::CaseInsensitive))
            continue;
        found.append(&e);
    }
    const QStringList keys = request.queryValue(u"SortBy"_s).split(u',', Qt::SkipEmptyParts);
    const bool descending = request.queryValue(u"SortOrder"_s) == u"Descending"_s;
    // Sort keys are tried in order, and the first non-zero difference decides. Unknown keys are
    // ignored, so with no known key the stable sort keeps insertion order. Descending reverses
    // every key. PremiereDate sorts by year as well.
    auto compare = [&](const Entry *a, const Entry *b) {
        for (const QString &key : keys) {
            int c = 0;
            if (key == u"SortName"_s)
                c = a->name.compare(b->name, Qt::CaseInsensitive);
            else if (key == u"DateCreated"_s)
                c = a->created < b->created ? -1 : (b->created < a->created ? 1 : 0);
            else if (key == u"ProductionYear"_s || key == u"PremiereDate"_s)
                c = a->year - b->year;
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::stable_sort(found.begin(), found.end(), compare);
    const qsizetype total = found.size();
    // StartIndex is clamped to [0, total], and a non-numeric value counts as 0. Limit applies only
    // when it parses, and a negative limit yields no items. For example, with total 10, StartIndex
    // 8 and Limit 5, items 8 and 9 are returned.
    const qsizetype start = std::clamp<qsizetype>(request.queryValue(u"StartIndex"_s).toLongLong(), 0, total);
    bool limited = false;
    const qsizetype limit = request.queryValue(u"Limit"_s).toLongLong(&limited);
    const qsizetype end = limited ? std::min(total, start + std::max<qsizetype>(limit, 0)) : total;
    QJsonArray list;
    for (qsizetype i = start; i < end; ++i)
        list.append(itemJson(*found[i]));
    QJsonObject reply{{u"Items"_s, list}, {u"TotalRecordCount"_s, total}};
    // Only Jellyfin echoes StartIndex. TotalRecordCount is the count before paging in both
    // dialects.
    if (m_dialect == Dialect::Jellyfin)
        reply.insert(u"StartIndex"_s, start);
    return Response::json(reply);
}

LoopbackMediaServer::Response LoopbackMediaServer::resume(const Request &request)
{
    bool limited = false;
    const int limit = request.queryValue(u"Limit"_s).toInt(&limited);
    QJsonArray list;
    int total = 0;
    for (const Entry &e : std::as_const(m_entries)) {
        // Only movies and episodes with a saved position qualify, in insertion order.
        // TotalRecordCount counts all of them, while the list stops at Limit, and a negative limit
        // gives an empty list.
        if (e.positionTicks <= 0 || (e.type != u"Movie"_s && e.type != u"Episode"_s))
            continue;
        ++total;
        if (!limited || list.size() < limit)
            list.append(itemJson(e));
    }
    return Response::json({{u"Items"_s, list}, {u"TotalRecordCount"_s, total}});
}

void LoopbackMediaServer::addBuiltInRoutes()
{
    const bool emby = m_dialect == Dialect::Emby;
    auto details = [this](const QString &id) {
        const Entry *e = entry(id);
        return e ? Response::json(itemJson(*e, true)) : status(404);
    };
    auto favourite = [this](const Request &r, const QString &id) {
        Entry *e = entry(id);
        if (!e)
            return status(404);
        // POST sets the favourite flag and any other method clears it. Played is always false in
        // this reply.
        e->favorite = r.method == "POST";
        return Response::json({{u"IsFavorite"_s, e->favorite}, {u"PlaybackPositionTicks"_s, e->positionTicks},
                               {u"Played"_s, false}});
    };
    auto children = [this, emby](const Request &r, const QString &seriesId, const QString &type) {
        // Emby needs the UserId query on these calls. Without it the answer is 400, even before
        // the user check.
        if (emby && r.queryValue(u"UserId"_s).isEmpty())
            return status(400);
        if (auto refused = wrongUser(r, {}))
            return *refused;
        const QString season = r.queryValue(u"SeasonId"_s);
        // With StartItemId on episodes, the series' episodes are taken in season-then-number
        // order, and those before the start are dropped. SeasonId is ignored here. An unknown
        // start gives an empty list. TotalRecordCount counts every episode from the start on, not
        // just the ones within Limit.
        if (const QString start = r.queryValue(u"StartItemId"_s); !start.isEmpty() && type == u"Episode"_s) {
            QList<const Entry *> all = episodesInOrder(seriesId);
            while (!all.isEmpty() && all.first()->id != start)
                all.removeFirst();
            bool limited = false;
            const int limit = r.queryValue(u"Limit"_s).toInt(&limited);
            QJsonArray list;
            for (const Entry *e : std::as_const(all)) {
                if (!limited || list.size() < limit)
                    list.append(itemJson(*e));
            }
            return Response::json({{u"Items"_s, list}, {u"TotalRecordCount"_s, all.size()}});
        }
        QList<const Entry *> found;
        for (const Entry &e : std::as_const(m_entries)) {
            // Without a start item, entries match on type and series, and on season when one is
            // given. They are sorted by indexNumber alone, so an unfiltered episode list
            // interleaves seasons that reuse numbers.
            if (e.type == type && e.seriesId == seriesId && (season.isEmpty() || e.seasonId == season))
                found.append(&e);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Entry *a, const Entry *b) { return a->indexNumber < b->indexNumber; });
        QJsonArray list;
        for (const Entry *e : found)
            list.append(itemJson(*e));
        return Response::json({{u"Items"_s, list}, {u"TotalRecordCount"_s, list.size()}});
    };

    // Added in reverse: later routes are tried first.
    addRoute("GET", u"/Items/{}/Images/{}"_s, [this](const Request &r, const QStringList &c) {
        // The route needs no token. Primary checks primaryTag and any other image type checks
        // backdrops, and every item gets the same poster bytes. Without maxWidth, the 400 PNG is
        // sent.
        const Entry *e = entry(c[0]);
        const bool has = e && (c[1] == u"Primary"_s ? !e->primaryTag.isEmpty() : !e->backdropTags.isEmpty());
        if (!has)
            return status(404);
        const int width = r.queryValue(u"maxWidth"_s).toInt();
        const QByteArray bytes = poster(width > 0 ? width : 400);
        return Response{200, bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg", bytes, {}};
    }, false);
    addRoute("GET", u"/Shows/{}/Seasons"_s, [children](const Request &r, const QStringList &c) {
        return children(r, c[0], u"Season"_s);
    });
    addRoute("GET", u"/Shows/{}/Episodes"_s, [children](const Request &r, const QStringList &c) {
        return children(r, c[0], u"Episode"_s);
    });
    if (emby) {
        addRoute("GET", u"/Users/{}/Items/{}"_s, [this, details](const Request &r, const QStringList &c) {
            return wrongUser(r, c[0]).value_or(details(c[1]));
        });
        // Added after /Users/{}/Items/{}, so it is tried first and "Resume" is never taken as an
        // item id.
        addRoute("GET", u"/Users/{}/Items/Resume"_s, [this](const Request &r, const QStringList &c) {
            return wrongUser(r, c[0]).value_or(resume(r));
        });
        addRoute("GET", u"/Users/{}/Items"_s, [this](const Request &r, const QStringList &c) { return items(r, c[0]); });
        addRoute("GET", u"/Users/{}/Views"_s, [this](const Request &r, const QStringList &c) {
            return wrongUser(r, c[0]).value_or(views(r));
        });
        for (const QByteArray method : {QByteArray("POST"), QByteArray("DELETE")})
            addRoute(method, u"/Users/{}/FavoriteItems/{}"_s, [this, favourite](const Request &r, const QStringList &c) {
                return wrongUser(r, c[0]).value_or(favourite(r, c[1]));
            });
    } else {
        addRoute("GET", u"/Items/{}"_s, [this, details](const Request &r, const QStringList &c) {
            return wrongUser(r, {}).value_or(details(c[0]));
        });
        addRoute("GET", u"/UserItems/Resume"_s, [this](const Request &r, const QStringList &) {
            return wrongUser(r, {}).value_or(resume(r));
        });
        addRoute("GET", u"/Items"_s, [this](const Request &r, const QStringList &) { return items(r, {}); });
        addRoute("GET", u"/UserViews"_s, [this](const Request &r, const QStringList &) {
            return wrongUser(r, {}).value_or(views(r));
        });
        for (const QByteArray method : {QByteArray("POST"), QByteArray("DELETE")})
            addRoute(method, u"/UserFavoriteItems/{}"_s, [this, favourite](const Request &r, const QStringList &c) {
                return wrongUser(r, {}).value_or(favourite(r, c[0]));
            });
    }
    // Sign-in and public system information are open without a token.
    addRoute("POST", u"/Users/AuthenticateByName"_s,
             [this](const Request &r, const QStringList &) { return signIn(r); }, false);
    // The public system information, as each server words it (only Jellyfin names its product).
    addRoute("GET", u"/System/Info/Public"_s, [this](const Request &, const QStringList &) {
        QJsonObject info{{u"ServerName"_s, u"Loopback"_s}, {u"Id"_s, u"0123456789abcdef0123456789abcdef"_s},
                         {u"LocalAddress"_s, address()}};
        // Version is sent whenever m_version is not empty. ProductName and StartupWizardCompleted
        // are Jellyfin only.
        if (!m_version.isEmpty())
            info.insert(u"Version"_s, m_version);
        if (m_dialect == Dialect::Jellyfin) {
            info.insert(u"ProductName"_s, u"Jellyfin Server"_s);
            info.insert(u"StartupWizardCompleted"_s, true);
        }
        return Response::json(info);
    }, false);
}

LoopbackMediaServer::Response LoopbackMediaServer::dispatch(const Request &request, bool *silent)
{
    QString path = request.path;
    // Matches "/emby" alone or followed by '/', without regard to case. Jellyfin answers these
    // with 404 before faults apply. Emby drops the five characters, so "/emby/Items" becomes
    // "/Items", and paths without the prefix work as well.
    const bool prefixed = path.compare(u"/emby"_s, Qt::CaseInsensitive) == 0
        || path.startsWith(u"/emby/"_s, Qt::CaseInsensitive);
    if (prefixed) {
        if (m_dialect == Dialect::Jellyfin)
            return status(404);
        path = path.mid(5);
    }
    // The first fault whose suffix ends the stripped path wins. Faults apply before routing and
    // authentication, so they hit unknown paths too. A silent fault returns an empty response and
    // sets *silent, so nothing is sent.
    for (const auto &[suffix, fault] : std::as_const(m_faults)) {
        if (!path.endsWith(suffix))
            continue;
        if (fault.silent) {
            *silent = true;
            return {};
        }
        return {fault.status, fault.contentType, fault.body, {}};
    }
    // A route matches on the same method, the same number of segments and equal literal segments,
    // compared without regard to case. Each {} captures the segment as given, e.g.
    // /Items/42/Images/Primary against Items/{}/Images/{} captures "42" and "Primary".
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    for (const RouteEntry &route : std::as_const(m_routes)) {
        if (route.method != request.method || route.pattern.size() != segments.size())
            continue;
        QStringList captures;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            if (route.pattern[i] == u"{}"_s)
                captures.append(segments[i]);
            else
                match = route.pattern[i].compare(segments[i], Qt::CaseInsensitive) == 0;
        }
        if (!match)
            continue;
        // This runs before the token check, so undeclared members are logged even for requests
        // that then get 401.
        checkDeclared(request, route);
        if (route.authenticated) {
            const QString token = tokenOf(request);
            // The token must be one that was issued and not yet revoked.
            if (token.isEmpty() || !m_tokens.contains(token))
                return status(401);
        }
        return route.route(request, captures);
    }
    return status(404);
}

void LoopbackMediaServer::checkDeclared(const Request &request, const RouteEntry &route)
{
    if (m_dialect != Dialect::Jellyfin)
        return;
    // Rebuilds the key form of jellyfinOperations, e.g. "GET /Items/{}/Images/{}".
    const QString operation = QString::fromLatin1(route.method) + u" /"_s + route.pattern.join(u'/');
    const auto declared = jellyfinOperations().constFind(operation);
    // Routes a test added itself are not checked.
    if (declared == jellyfinOperations().cend())
        return;
    const QStringList members = declared->split(u' ', Qt::SkipEmptyParts);
    // Every query member except ApiKey must be declared for the operation, compared without regard
    // to case. An undeclared one is logged as e.g. "GET /Items: foo". Each value of the fields
    // member must name an ItemFields entry, so fields=Overview,Bogus logs "GET /Items:
    // Fields=Bogus". Repeats are logged again each time.
    for (const auto &[name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        if (name.compare(u"ApiKey"_s, Qt::CaseInsensitive) == 0)
            continue;
        if (!members.contains(name, Qt::CaseInsensitive)) {
            m_undeclared << operation + u": "_s + name;
            continue;
        }
        if (name.compare(u"fields"_s, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &field : value.split(u',', Qt::SkipEmptyParts)) {
            if (!isJellyfinItemField(field))
                m_undeclared << operation + u": Fields="_s + field;
        }
    }
}

// Returns true in every case, so the base server treats every request as handled and
// missingHandler is never reached.
bool LoopbackMediaServer::handleRequest(const QHttpServerRequest &incoming, QTcpSocket *socket)
{
    Request request;
    request.method = methodName(incoming.method());
    request.path = incoming.url().path();
    request.rawQuery = incoming.url().query(QUrl::FullyEncoded);
    request.query = QUrlQuery(incoming.url());
    for (const auto &[name, value] : incoming.headers())
        request.headers.append({name, value});
    request.body = incoming.body();
    request.receivedMs = QDateTime::currentMSecsSinceEpoch();
    bool silent = false;
    const Response response = dispatch(request, &silent);
    // The request is logged before any answer goes out, with status 0 for a silent fault, so a
    // delayed reply is already visible in requests().
    request.status = silent ? 0 : response.status;
    m_requests.append(request);
    // For a silent fault, no responder is made, and the connection is left without an answer.
    if (silent)
        return true;
    // QHttpServerResponder cannot be copied, so shared ownership lets the copyable answer lambda
    // carry it into a timer beyond the end of this call.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(incoming, socket));
    auto answer = [responder, response] {
        responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
        responder->writeHeader("Content-Type", response.contentType);
        for (const auto &[name, value] : response.headers)
            responder->writeHeader(name, value);
        // Content-Length is always written from the body, so routes need not set it.
        responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
        responder->writeBody(response.body);
    };
    // The first delay whose suffix ends the path defers the whole answer by that many
    // milliseconds. The socket is the timer's context, so the answer is dropped if the socket goes
    // away first.
    for (const auto &[suffix, ms] : std::as_const(m_delays)) {
        if (request.path.endsWith(suffix)) {
            QTimer::singleShot(ms, socket, answer);
            return true;
        }
    }
    answer();
    return true;
}

NetworkFolder LoopbackMediaServer::signedInSource()
{
    // Signs in through the program's own form check and API against this server, waiting up to 15
    // s. A failure or timeout gives an empty NetworkFolder. On success the request log is cleared,
    // so tests see only the traffic that follows.
    const NetworkFolder form =
        MediaServerForm::check(m_dialect == Dialect::Emby ? u"Emby"_s : u"Jellyfin"_s, {}, u"http://"_s, address(),
                               userName, password)
            .record;
    bool done = false;
    NetworkFolder record;
    QObject context;
    MediaServerApi::signIn(form, {u"0f8fad5b-d9cb-11e6-9b0d-0242ac120002"_s, u"1.0.0"_s}, &context,
                           [&](const MediaServerApi::Outcome &outcome, const NetworkFolder &r) {
                               done = true;
                               if (outcome.ok())
                                   record = r;
                           });
    const QDeadlineTimer deadline(15000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!record.token)
        return {};
    record.type = NetworkFolder::movie;
    record.name = u"Server"_s;
    clearRequests();
    return record;
}

void LoopbackMediaServer::setMediaFile(const QString &path)
{
    m_mediaFile = path;
}

void LoopbackMediaServer::addExternalSubtitle(const QString &itemId, int index, const QString &codec,
                                              const QString &displayTitle, const QByteArray &bytes)
{
    // Subtitles are appended in order. Each is listed as an external stream by playbackInfo and
    // served when both its index and its "Stream.<codec>" name match. One with empty bytes is
    // still listed but answers 404.
    m_subtitles[itemId].append({index, codec, displayTitle, bytes});
}

QString LoopbackMediaServer::mediaSourceIdOf(const QString &itemId) const
{
    // For example, Emby item 100003 has media source "mediasource_100003", while Jellyfin reuses
    // the item id.
    return m_dialect == Dialect::Jellyfin ? itemId : u"mediasource_"_s + itemId;
}

QList<std::pair<QString, LoopbackMediaServer::Request>> LoopbackMediaServer::reports() const
{
    QList<std::pair<QString, Request>> list;
    // Covers POSTs in arrival order whose path ends in /Sessions/Playing,
    // /Sessions/Playing/Progress or /Sessions/Playing/Stopped, labelled Playing, Progress or
    // Stopped. Requests that were refused are included too.
    for (const Request &r : m_requests) {
        if (r.method != "POST")
            continue;
        for (const QString &kind : {u"Progress"_s, u"Stopped"_s, u"Playing"_s}) {
            if (r.path.endsWith(u"/Sessions/Playing"_s + (kind == u"Playing"_s ? QString() : u'/' + kind))) {
                list.append({kind, r});
                break;
            }
        }
    }
    return list;
}

LoopbackMediaServer::Response LoopbackMediaServer::playbackInfo(const QString &itemId)
{
    const Entry *e = entry(itemId);
    // Only movies and episodes have playback info. Any other item or an unknown id gives 404.
    if (!e || (e->type != u"Movie"_s && e->type != u"Episode"_s))
        return status(404);
    QJsonArray streams{
        QJsonObject{{u"Type"_s, u"Video"_s}, {u"Index"_s, 0}, {u"IsExternal"_s, false}, {u"Codec"_s, u"h264"_s}},
        QJsonObject{{u"Type"_s, u"Audio"_s}, {u"Index"_s, 1}, {u"IsExternal"_s, false}, {u"Codec"_s, u"aac"_s}},
        // An embedded subtitle: never fetched on its own.
        QJsonObject{{u"Type"_s, u"Subtitle"_s}, {u"Index"_s, 2}, {u"IsExternal"_s, false}, {u"Codec"_s, u"subrip"_s},
                    {u"DisplayTitle"_s, u"English - SUBRIP"_s}}};
    for (const Subtitle &s : m_subtitles.value(itemId))
        streams.append(QJsonObject{{u"Type"_s, u"Subtitle"_s}, {u"Index"_s, s.index}, {u"IsExternal"_s, true},
                                   {u"Codec"_s, s.codec}, {u"DisplayTitle"_s, s.displayTitle}});
    QJsonObject reply{{u"MediaSources"_s, QJsonArray{QJsonObject{{u"Id"_s, mediaSourceIdOf(itemId)},
                                                                 {u"Container"_s, u"mp4"_s},
                                                                 {u"SupportsDirectPlay"_s, true},
                                                                 {u"MediaStreams"_s, streams}}}}};
    // Cleared on every call, so m_lastPlaySessionId is empty whenever the reply carries no
    // PlaySessionId. Otherwise it is the hex MD5 of "session" and a running counter, different on
    // each call.
    m_lastPlaySessionId.clear();
    if (m_sendsPlaySessionId) {
        m_lastPlaySessionId = QString::fromLatin1(
            QCryptographicHash::hash("session" + QByteArray::number(m_nextSession++), QCryptographicHash::Md5).toHex());
        reply.insert(u"PlaySessionId"_s, m_lastPlaySessionId);
    }
    return Response::json(reply);
}

LoopbackMediaServer::Response LoopbackMediaServer::fileResponse(const Request &request, const QString &path,
                                                                const QByteArray &contentType)
{
    // Only the method and headers are passed on to the plain file server. Its status, type, body
    // and headers come back as they are.
    LoopbackHttpServer::Request plain;
    plain.method = request.method;
    plain.headers = request.headers;
    const auto answer = LoopbackHttpServer::fileResponse(plain, path, contentType);
    return {answer.status, answer.contentType, answer.body, answer.headers};
}

void LoopbackMediaServer::addPlaybackRoutes()
{
    addRoute("POST", u"/Items/{}/PlaybackInfo"_s, [this](const Request &r, const QStringList &c) {
        return wrongUser(r, {}).value_or(playbackInfo(c[0]));
    });
    // Start and progress reports are accepted with 204 and change nothing.
    for (const QString &path : {u"/Sessions/Playing"_s, u"/Sessions/Playing/Progress"_s})
        addRoute("POST", path, [](const Request &, const QStringList &) { return Response{204, "text/plain", {}, {}}; });
    addRoute("POST", u"/Sessions/Playing/Stopped"_s, [this](const Request &r, const QStringList &) {
        // The reported PositionTicks is stored, with a missing one read as 0, and lastPlayed gets
        // the next clock value. The played flag is left alone. An unknown ItemId changes nothing
        // and still gets 204.
        const QJsonObject report = QJsonDocument::fromJson(r.body).object();
        if (Entry *e = entry(report.value(u"ItemId"_s).toString())) {
            e->positionTicks = report.value(u"PositionTicks"_s).toInteger();
            e->lastPlayed = ++m_playClock;
        }
        return Response{204, "text/plain", {}, {}};
    });
    addRoute("GET", u"/Videos/{}/stream"_s, [this](const Request &r, const QStringList &c) {
        // A non-zero entry in m_streamStatus forces that status for the item, even for unknown
        // ids.
        if (const int code = m_streamStatus.value(c[0]))
            return status(code);
        const Entry *e = entry(c[0]);
        if (!e)
            return status(404);
        return fileResponse(r, m_mediaFile, "video/mp4");
    });
    addRoute("GET", u"/Videos/{}/{}/Subtitles/{}/{}"_s, [this](const Request &, const QStringList &c) {
        // The second segment must be mediaSourceIdOf the item, the third the decimal index and the
        // last "Stream." plus the codec, e.g.
        // /Videos/100003/mediasource_100003/Subtitles/5/Stream.subrip.
        if (c[1] != mediaSourceIdOf(c[0]))
            return status(404);
        for (const Subtitle &s : m_subtitles.value(c[0])) {
            if (QString::number(s.index) == c[2] && c[3] == u"Stream."_s + s.codec)
                return s.bytes.isEmpty() ? status(404) : Response{200, "text/plain", s.bytes, {}};
        }
        return status(404);
    });
}

void LoopbackMediaServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
}

void LoopbackMediaServer::setPlayed(const QString &itemId, bool played)
{
    // An unknown id changes nothing and does not advance the clock.
    Entry *target = entry(itemId);
    if (!target)
        return;
    const qint64 at = ++m_playClock;
    for (Entry &e : m_entries) {
        // Covers the item itself and, when it is a series or season, the episodes in it. All of
        // them share one clock stamp. Position and percentage reset whether marking or unmarking,
        // and unmarking sets lastPlayed to 0.
        const bool within = e.id == itemId
            || (e.type == u"Episode"_s && (e.seriesId == itemId || e.seasonId == itemId));
        if (!within)
            continue;
        e.played = played;
        e.positionTicks = 0;
        e.playedPercentage = 0;
        e.lastPlayed = played ? at : 0;
    }
}

QList<const LoopbackMediaServer::Entry *> LoopbackMediaServer::episodesInOrder(const QString &seriesId) const
{
    QList<const Entry *> list;
    for (const Entry &e : m_entries) {
        if (e.type == u"Episode"_s && e.seriesId == seriesId)
            list.append(&e);
    }
    // An episode whose season is unknown counts as season 0, so it sorts before season 1. Ties
    // keep insertion order.
    auto seasonNumber = [this](const Entry *e) {
        const auto it = m_index.constFind(e->seasonId);
        return it == m_index.cend() ? 0 : m_entries[*it].indexNumber;
    };
    std::stable_sort(list.begin(), list.end(), [&](const Entry *a, const Entry *b) {
        return std::pair(seasonNumber(a), a->indexNumber) < std::pair(seasonNumber(b), b->indexNumber);
    });
    return list;
}

LoopbackMediaServer::Response LoopbackMediaServer::nextUp(const Request &request)
{
    if (m_dialect == Dialect::Emby && request.queryValue(u"UserId"_s).isEmpty())
        return status(400);
    if (auto refused = wrongUser(request, {}))
        return *refused;
    const QString onlySeries = request.queryValue(u"SeriesId"_s);
    // For each series, the candidate is the first unplayed episode after the last played one in
    // order, which is simply the next episode. A series with nothing played, or with its final
    // episode played, has none. Candidates are ordered by the latest lastPlayed among their
    // series' played episodes, newest first.
    QList<std::pair<qint64, const Entry *>> found;
    for (const Entry &s : m_entries) {
        if (s.type != u"Series"_s || (!onlySeries.isEmpty() && s.id != onlySeries))
            continue;
        const QList<const Entry *> episodes = episodesInOrder(s.id);
        qsizetype last = -1;
        qint64 when = 0;
        for (qsizetype i = 0; i < episodes.size(); ++i) {
            if (episodes[i]->played) {
                last = i;
                when = std::max(when, episodes[i]->lastPlayed);
            }
        }
        if (last < 0)
            continue;
        for (qsizetype i = last + 1; i < episodes.size(); ++i) {
            if (!episodes[i]->played) {
                found.append({when, episodes[i]});
                break;
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    bool limited = false;
    const int limit = request.queryValue(u"Limit"_s).toInt(&limited);
    QJsonArray list;
    for (const auto &[when, e] : std::as_const(found)) {
        if (!limited || list.size() < limit)
            list.append(itemJson(*e));
    }
    // TotalRecordCount counts every candidate, while Items stops at Limit.
    return Response::json({{u"Items"_s, list}, {u"TotalRecordCount"_s, found.size()}});
}

bool LoopbackMediaServer::approveQuickConnect(const QString &code)
{
    // Approves the first pending request with this code and gives it a token made like sign-in
    // tokens. The token enters m_tokens only when the client exchanges the secret. An unknown or
    // already approved code gives false.
    for (QuickConnectRequest &q : m_quickConnect) {
        if (q.code == code && !q.authenticated) {
            q.authenticated = true;
            q.token = QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0')
                + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
            return true;
        }
    }
    return false;
}

QString LoopbackMediaServer::quickConnectCode() const
{
    // Returns the code of the most recent Initiate, or an empty string before any.
    return m_quickConnect.isEmpty() ? QString() : m_quickConnect.last().code;
}

void LoopbackMediaServer::addUserFeatureRoutes()
{
    const bool emby = m_dialect == Dialect::Emby;
    // The reply reads the entry after setPlayed, so it shows the reset position. PlayCount is 1
    // when marking and 0 when unmarking.
    auto mark = [this](const QString &id, bool played) {
        Entry *e = entry(id);
        if (!e)
            return status(404);
        setPlayed(id, played);
        return Response::json({{u"Played"_s, e->played}, {u"PlaybackPositionTicks"_s, e->positionTicks},
                               {u"IsFavorite"_s, e->favorite}, {u"PlayCount"_s, played ? 1 : 0},
                               {u"Key"_s, e->id}, {u"ItemId"_s, e->id}});
    };
    addRoute("GET", u"/Shows/NextUp"_s, [this](const Request &r, const QStringList &) { return nextUp(r); });
    if (emby) {
        addRoute("POST", u"/Users/{}/PlayedItems/{}"_s, [this, mark](const Request &r, const QStringList &c) {
            return wrongUser(r, c[0]).value_or(mark(c[1], true));
        });
        addRoute("DELETE", u"/Users/{}/PlayedItems/{}"_s, [this, mark](const Request &r, const QStringList &c) {
            return wrongUser(r, c[0]).value_or(mark(c[1], false));
        });
        // Emby also accepts POST to .../Delete as a way to unmark.
        addRoute("POST", u"/Users/{}/PlayedItems/{}/Delete"_s, [this, mark](const Request &r, const QStringList &c) {
            return wrongUser(r, c[0]).value_or(mark(c[1], false));
        });
        return;
    }
    addRoute("POST", u"/UserPlayedItems/{}"_s, [this, mark](const Request &r, const QStringList &c) {
        return wrongUser(r, {}).value_or(mark(c[0], true));
    });
    addRoute("DELETE", u"/UserPlayedItems/{}"_s, [this, mark](const Request &r, const QStringList &c) {
        return wrongUser(r, {}).value_or(mark(c[0], false));
    });

    // Quick Connect: requests live in memory; every call but Enabled is 401 while switched off.
    auto result = [](const QuickConnectRequest &q) {
        return QJsonObject{{u"Authenticated"_s, q.authenticated}, {u"Secret"_s, q.secret}, {u"Code"_s, q.code},
                           {u"DeviceId"_s, u"x"_s}, {u"DeviceName"_s, u"Win"_s}, {u"AppName"_s, u"Tarvix"_s},
                           {u"AppVersion"_s, u"1"_s}, {u"DateAdded"_s, u"2025-03-01T10:00:00.0000000Z"_s}};
    };
    addRoute("GET", u"/QuickConnect/Enabled"_s, [this](const Request &, const QStringList &) {
        // The body is the bare JSON literal true or false, and no token is needed.
        return Response{200, "application/json; charset=utf-8", m_quickConnectEnabled ? "true" : "false", {}};
    }, false);
    addRoute("POST", u"/QuickConnect/Initiate"_s, [this, result](const Request &r, const QStringList &) {
        if (!m_quickConnectEnabled)
            return Response{401, "text/plain", "Quick connect is disabled", {}};
        if (!hasClientFields(r))
            return status(400);
        QuickConnectRequest q;
        // The secret is 64 upper-case hex digits from four random 64-bit numbers. The code is a
        // random six-digit number from 100000 to 999999.
        for (int i = 0; i < 4; ++i)
            q.secret += QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0').toUpper();
        q.code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        m_quickConnect.append(q);
        return Response::json(result(q));
    }, false);
    auto find = [this](const QString &secret) -> QuickConnectRequest * {
        for (QuickConnectRequest &q : m_quickConnect) {
            // An empty secret never matches, even against a stored empty one.
            if (!secret.isEmpty() && q.secret == secret)
                return &q;
        }
        return nullptr;
    };
    addRoute("GET", u"/QuickConnect/Connect"_s, [this, find, result](const Request &r, const QStringList &) {
        if (!m_quickConnectEnabled)
            return status(401);
        const QuickConnectRequest *q = find(r.queryValue(u"secret"_s));
        return q ? Response::json(result(*q)) : status(404);
    }, false);
    addRoute("POST", u"/Users/AuthenticateWithQuickConnect"_s, [this, find](const Request &r, const QStringList &) {
        if (!m_quickConnectEnabled)
            return status(401);
        // Secret must be a JSON string, otherwise 400. An unknown or not yet approved request
        // gives 404. The token is added only once, so repeated exchanges return the same
        // still-valid token.
        const QJsonValue secret = QJsonDocument::fromJson(r.body).object().value(u"Secret"_s);
        if (!secret.isString())
            return status(400);
        const QuickConnectRequest *q = find(secret.toString());
        if (!q || !q->authenticated)
            return status(404);
        if (!m_tokens.contains(q->token))
            m_tokens.append(q->token);
        return Response::json({{u"User"_s, QJsonObject{{u"Id"_s, m_userId}, {u"Name"_s, userName}}},
                               {u"AccessToken"_s, q->token},
                               {u"ServerId"_s, u"loopback"_s},
                               {u"SessionInfo"_s, QJsonObject{{u"UserId"_s, m_userId}}}});
    }, false);
}
