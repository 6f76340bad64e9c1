#pragma once

#include "models/NetworkFolder.h"

#include <QtHttpServer/QAbstractHttpServer>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <utility>

// A media server on 127.0.0.1 for the tests, speaking one of the two dialects as the real
// servers do: sign-in, libraries, item pages with paging, sorting, favourites, search, the
// resume row, details, seasons and episodes, favourite marks and poster images (real PNG and
// JPEG of a few sizes, made at start). It refuses what the real servers refuse: as Jellyfin a
// path under "/emby" is 404 and legacy-only credentials 401; a sign-in without Client,
// Device, DeviceId and Version is 400, a wrong password 401, a revoked token 401 and another
// user's id 403. Every request is recorded. More routes (media, subtitles, playback reports)
// are added with addRoute; faults are put on paths with setFault.
// Runs on the thread that makes it; the test's event loop must spin.
class LoopbackMediaServer final : public QAbstractHttpServer {
    Q_OBJECT

public:
    enum class Dialect { Emby, Jellyfin };
    using Header = std::pair<QByteArray, QByteArray>;

    struct Request {
        QByteArray method;
        QString path;          // as received (decoded), prefix included
        QString rawQuery;      // the query text exactly as sent, still encoded
        QUrlQuery query;
        QList<Header> headers;
        QByteArray body;
        int status = 0;        // what the server answered; 0 when it stayed silent
        qint64 receivedMs = 0; // when it arrived, ms since the epoch

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        // A query member's decoded value, name compared case-insensitively as the servers do.
        QString queryValue(const QString &name) const;
    };

    struct Response {
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray body;
        QList<Header> headers;
        static Response json(const QJsonObject &object, int status = 200);
    };

    // A fault answered in place of a route: a status and body, or silence.
    struct Fault {
        int status = 500;
        QByteArray body;
        QByteArray contentType = "text/plain";
        bool silent = false;
    };

    // One entry of the library: a view, a movie, a series, a season, an episode, an album.
    struct Entry {
        QString id;
        QString name;
        QString type;              // CollectionFolder, Movie, Series, Season, Episode, MusicAlbum
        QString collectionType;    // views: movies, tvshows, music
        QString libraryId;         // the view it belongs to
        QString seriesId, seasonId;
        int year = 0;              // 0: none
        int indexNumber = 0;       // 0: none
        QString primaryTag;        // "" when it has no poster
        QStringList backdropTags;
        QDateTime created;
        qint64 positionTicks = 0;
        double playedPercentage = 0;
        bool favorite = false;
        QString overview;
        QStringList genres, countries;
        QJsonArray people;
        QJsonArray mediaStreams;
        bool played = false;
        qint64 lastPlayed = 0;     // order of the last play or mark (0: never)
    };

    // The route handler gets the request and the captured "{}" segments of its pattern.
    using Route = std::function<Response(const Request &, const QStringList &captures)>;

    explicit LoopbackMediaServer(Dialect dialect, QObject *parent = nullptr);
    ~LoopbackMediaServer() override;

    bool start();
    // Stops as a server that went down: the port refuses connections and the open ones are
    // cut, until restart() listens on the same port again, having forgotten every token as a
    // restarted server does.
    void stop();
    bool restart();
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>
    QString address() const;
    Dialect dialect() const { return m_dialect; }
    // "/emby" for Emby, "" for Jellyfin.
    QString prefix() const;

    // The one account.
    static inline const QString userName = QStringLiteral("alice");
    static inline const QString password = QStringLiteral("s3cret+pass wörd");
    QString userId() const { return m_userId; }
    // The account signed in as the program signs in, kept as a Movies source named "Server";
    // an empty record when the sign-in failed. The sign-in is left out of requests().
    NetworkFolder signedInSource();
    // Tokens handed out so far; revoking them makes every later request 401.
    QStringList tokens() const { return m_tokens; }
    void revokeTokens() { m_tokens.clear(); }

    // The library: "Movies" (movieCount movies), "Shows" (three series with seasons and
    // episodes; Season 2 of "Lost" holds episodes 5, 6 and 7), "Music" (albums, no tab), and
    // some favourites and started titles. Call before start or after clear().
    void populate(int movieCount = 96);
    void clear();
    QString addLibrary(const QString &name, const QString &collectionType);
    // Adds count movies "<prefix> 0001"... to a library, every 7th without a year and every 5th
    // without a poster; returns their ids in order.
    QStringList addMovies(const QString &libraryId, int count, const QString &namePrefix = QStringLiteral("Movie"));
    // What the detail pages and the search are tried on, added to populate()'s library:
    // "Movie 0001" gets video, audio and three subtitle streams (external at index 2, embedded
    // at 3, external at 4), "Lost" its overview, genres and a cast of three actors, a
    // series "Quiet" without seasons, and movies whose names hold "&", "#", "%", "+", spaces
    // and Chinese ("Tom & Jerry #1", "100% Pure + Simple", "流浪 地球").
    void addDetailFixtures();
    QString add(Entry entry);
    Entry *entry(const QString &id);
    QString libraryId(const QString &name) const;
    QString idOf(const QString &name) const;
    // The JSON of an entry as a list reply carries it.
    QJsonObject itemJson(const Entry &e, bool details = false) const;

    // Put before the built-in routes; a pattern is a path without the prefix, "{}" matching
    // one segment: addRoute("POST", "/Items/{}/PlaybackInfo", ...). Authenticated routes
    // see only requests with a valid token.
    void addRoute(const QByteArray &method, const QString &pattern, Route route, bool authenticated = true);
    // Answers requests whose path (without prefix) ends with suffix with the fault.
    void setFault(const QString &pathSuffix, const Fault &fault);
    void clearFaults() { m_faults.clear(); }
    // Answers requests whose path (without prefix) ends with suffix only after ms
    // milliseconds (a slow server); 0 removes the delay.
    void setDelay(const QString &pathSuffix, int ms);

    // As Jellyfin, what requests carried that the operation they reached does not declare in
    // Jellyfin's API description: "<METHOD> <pattern>: <member>" for a query member, and
    // "... Fields=<name>" for a name that is not an item field there. Emby checks nothing.
    QStringList undeclared() const { return m_undeclared; }

    // The version the public system information gives ("10.10.3" as Jellyfin, "4.8.10.0" as
    // Emby), so that a test can play an older server; an empty text leaves "Version" out.
    void setVersion(const QString &version) { m_version = version; }
    QString version() const { return m_version; }

    QList<Request> requests() const { return m_requests; }
    // Requests whose path (without prefix) ends with suffix.
    QList<Request> requests(const QString &pathSuffix) const;
    void clearRequests() { m_requests.clear(); }

    // Poster bytes served for a tag and width: PNG up to 400 px wide, JPEG above.
    QByteArray poster(int maxWidth) const;

    // Playback, as the real servers answer it: POST /Items/{id}/PlaybackInfo (the body is
    // recorded; the reply has the media source with the item's streams and external
    // subtitles, a PlaySessionId unless switched off, and no UserData), the three session
    // reports (recorded with their arrival, answered 204), the direct stream GET
    // /Videos/{id}/stream with byte ranges, and the external subtitles GET
    // /Videos/{id}/{source}/Subtitles/{index}/Stream.{codec}. The media source id is the item
    // id on Jellyfin and a text of its own on Emby.
    // The file every movie and episode streams.
    void setMediaFile(const QString &path);
    // Adds an external subtitle stream to an item; empty bytes: the stream is listed but its
    // file answers 404.
    void addExternalSubtitle(const QString &itemId, int index, const QString &codec, const QString &displayTitle,
                             const QByteArray &bytes);
    // The stream of an item answers this status instead (0: served).
    void setStreamStatus(const QString &itemId, int status) { m_streamStatus.insert(itemId, status); }
    void setSendsPlaySessionId(bool sends) { m_sendsPlaySessionId = sends; }
    // The PlaySessionId of the last playback-information reply.
    QString lastPlaySessionId() const { return m_lastPlaySessionId; }
    QString mediaSourceIdOf(const QString &itemId) const;
    // The reports received, in order of arrival: "Playing", "Progress" or "Stopped" with
    // their request. A stop report keeps its position as the item's saved point, as the
    // servers do.
    QList<std::pair<QString, Request>> reports() const;

    // Skippable segments and seek thumbnails, each server in its own way. Jellyfin: GET
    // /MediaSegments/{id} lists the segments, and the item details carry "Trickplay" for
    // {id} at width 320, its tiles served as JPEG at /Videos/{id}/Trickplay/320/{index}.jpg.
    // Emby: the details carry the segments as chapter markers (intro as IntroStart/IntroEnd,
    // credits as CreditsStart; a recap has no marker), and /Videos/{id}/index.bif?Width=320
    // is the BIF archive. Thumbnail n is a 320x180 picture of its own colour with a bar.
    struct Segment {
        QString type;           // Jellyfin's: Intro, Recap, Outro, Preview, Commercial, Unknown
        qint64 startMs = 0;
        qint64 endMs = 0;
    };
    void setSegments(const QString &itemId, const QList<Segment> &segments);
    // count thumbnails, one every intervalMs (a multiple of 1000 on Emby), tileSide x tileSide
    // to a Jellyfin tile image.
    void setThumbnails(const QString &itemId, int count, int intervalMs, int tileSide = 10);
    static constexpr int thumbnailWidth = 320;
    static constexpr int thumbnailHeight = 180;
    // The bytes served for a Jellyfin tile image and for an Emby BIF archive (empty: none).
    QByteArray trickplayTile(const QString &itemId, int index) const;
    QByteArray bifArchive(const QString &itemId) const;
    // Watched marks, next up and Quick Connect, as each dialect has them. Marks: POST and
    // DELETE of the user's played item (Emby also POST .../Delete), applied to every episode
    // of a series or season. Next up (GET /Shows/NextUp; Emby requires UserId): per series with
    // a watched episode the first unwatched one after the last watched, newest play first.
    // The episodes of a series take StartItemId and Limit across seasons. Quick Connect
    // (Jellyfin only): Enabled, Initiate, Connect and the exchange for a token.
    void setPlayed(const QString &itemId, bool played);
    void setQuickConnectEnabled(bool enabled) { m_quickConnectEnabled = enabled; }
    // Approves the pending request with this code as a signed-in user would; false when no
    // pending request has it.
    bool approveQuickConnect(const QString &code);
    // Every pending request expires (as ten minutes after it began).
    void expireQuickConnect() { m_quickConnect.clear(); }
    // The code of the newest pending request ("" when none).
    QString quickConnectCode() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct RouteEntry {
        QByteArray method;
        QStringList pattern;
        Route route;
        bool authenticated = true;
    };

    Response dispatch(const Request &request, bool *silent);
    // Records the query members and fields a Jellyfin operation does not declare.
    void checkDeclared(const Request &request, const RouteEntry &route);
    // The token of a request as this dialect reads it; empty when there is none.
    QString tokenOf(const Request &request) const;
    // Whether a sign-in request carries the four client fields in the dialect's header.
    bool hasClientFields(const Request &request) const;
    void addBuiltInRoutes();
    Response signIn(const Request &request);
    Response items(const Request &request, const QString &userInPath);
    Response views(const Request &request);
    Response resume(const Request &request);
    // 403 when the request names another user, else nothing.
    std::optional<Response> wrongUser(const Request &request, const QString &userInPath) const;
    QString newId();
    void addPlaybackRoutes();
    void addUserFeatureRoutes();
    Response nextUp(const Request &request);
    // The episodes of a series in viewing order (by season, then number).
    QList<const Entry *> episodesInOrder(const QString &seriesId) const;
    Response playbackInfo(const QString &itemId);
    static Response fileResponse(const Request &request, const QString &path, const QByteArray &contentType);

    Dialect m_dialect;
    QString m_version;
    quint16 m_port = 0;
    QString m_userId;
    QStringList m_tokens;
    QList<RouteEntry> m_routes;
    QList<std::pair<QString, Fault>> m_faults;
    QList<std::pair<QString, int>> m_delays;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
    QList<Request> m_requests;
    QStringList m_undeclared;
    QHash<int, QByteArray> m_posters;
    int m_nextId = 1;

    struct Subtitle {
        int index = 0;
        QString codec;
        QString displayTitle;
        QByteArray bytes;
    };
    QString m_mediaFile;
    QHash<QString, QList<Subtitle>> m_subtitles;
    QHash<QString, int> m_streamStatus;
    bool m_sendsPlaySessionId = true;
    // Segments and thumbnails (LoopbackMediaExtras.cpp).
    void addExtraRoutes();
    void addExtraMembers(const Entry &e, QJsonObject &details) const;
    struct Thumbnails {
        int count = 0;
        int intervalMs = 0;
        int tileSide = 10;
    };
    QHash<QString, QList<Segment>> m_segments;
    QHash<QString, Thumbnails> m_thumbnails;
    QString m_lastPlaySessionId;
    int m_nextSession = 1;

    struct QuickConnectRequest {
        QString secret;
        QString code;
        bool authenticated = false;
        QString token;
    };
    QList<QuickConnectRequest> m_quickConnect;
    bool m_quickConnectEnabled = true;
    qint64 m_playClock = 0;
};
