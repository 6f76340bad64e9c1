#pragma once

#include "core/MediaItemReader.h"
#include "core/MediaServerDialect.h"
#include "core/MediaSegments.h"
#include "core/PlaybackReports.h"
#include "core/ServerFeatures.h"
#include "core/Trickplay.h"
#include "models/Item.h"
#include "models/NetworkFolder.h"
#include "tool/HttpCall.h"
#include "tool/HttpRequest.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HttpResult;

// The requests of one Emby or Jellyfin source, in its dialect: the requests as values (so they
// can be checked without a server), the addresses handed to the image cache and the player,
// and sending with the replies made into records. Every difference between the dialects (the
// path prefix, the user's routes, the authorization headers, the query members only one of
// them takes, the item fields Jellyfin declares) comes from their table,
// MediaServerDialects::forms(); the replies are the same. Ids from the server are encoded as
// path segments, and every query value is percent-encoded ("+" as "%2B").
//
// A cheap value; UI thread only for sending. Every request has a context object: its handler
// runs once, on a later turn of the event loop, and not at all once the context is destroyed.
// The token and the password are never part of a failure's reason.
class MediaServerApi final {
public:
    enum class Failure {
        None,
        Cancelled,    // cancelled through its HttpCall: leave the screen as it was
        Refused,      // 401 or 403 at sign-in: a wrong user name or password
        SessionEnded, // 401 on a request made with the session's token: expired or revoked
        Unreachable,  // refused, host unknown, no route, not an http(s) address, TLS failed
        TimedOut,     // no answer within the time limits
        Status,       // any other status outside 200 to 299 (403 after sign-in included)
        BadReply,     // not a JSON object, too large, without the members the request needs
                      // (a list reply whose "Items" is not an array), or with an id that
                      // cannot stand as a path segment (MediaItemReader::hasUnsafeId)
    };

    struct Outcome {
        Failure failure = Failure::None;
        int status = 0;      // the HTTP status when a reply came
        QString reason;      // with a failure: why, in one line of the active language
        bool ok() const { return failure == Failure::None; }
    };

    template<typename T>
    using Handler = std::function<void(const Outcome &, const T &)>;

    // The three orders of the movie grids, stored as "1", "2" and "3".
    enum class SortOrder { ByName, LatestAdded, LatestReleased };
    // The order of a stored sort value; any other text gives ByName.
    static SortOrder sortOrderOf(const QString &value);
    // The query members of an order.
    struct Sort {
        QString sortBy;
        QString sortOrder;
    };
    static Sort sortOf(SortOrder order);
    // The kinds of the movie home's tabs: a movie library, a series library ("tvshows"), the
    // favourites ("favorite"), the resume row ("resume") and the next-up row ("nextup"), by
    // the tab's type.
    enum class TabKind { Movies, Series, Favorites, Resume, NextUp };
    // The next-up tab, placed after the resume row when it has something to show.
    static Item nextUpTab();
    static TabKind tabKindOf(const Item &tab);
    static constexpr int pageSize = 48;
    static constexpr int resumeLimit = 24;
    // Time limits of the browsing requests (on connecting and on silence), and of each whole
    // request and the largest reply read.
    static constexpr int timeoutMs = 10000;
    static constexpr int deadlineMs = 30000;
    static constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

    explicit MediaServerApi(NetworkFolder source);
    const NetworkFolder &source() const { return m_source; }
    MediaServerDialect dialect() const { return m_dialect; }

    // Sign-in: POST <address><prefix>/Users/AuthenticateByName with {"Username","Pw"} from the
    // form's record (networkAddress, userName, password, protocol).
    static HttpRequest signInRequest(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client);
    // Signs in; on success the record is the form's record with auth, userID and token set.
    static HttpCall signIn(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                           QObject *context, Handler<NetworkFolder> done);

    // The server's public system information (anonymous): GET <address><prefix>/System/Info/Public.
    static HttpRequest publicInfoRequest(const QString &address, MediaServerDialect dialect);
    // What the server at address offers, from its public information. Screens ask
    // ServerFeaturesCache, which sends this once per server.
    static HttpCall serverFeatures(const QString &address, MediaServerDialect dialect, QObject *context,
                                   Handler<ServerFeatures> done);

    // Quick Connect (Jellyfin): a sign-in approved in another signed-in app by a six-digit
    // code. Every request carries the sign-in header (the client, no token); the form's record
    // gives the address and protocol.
    struct QuickConnect {
        QString secret;
        QString code;
        bool authenticated = false;
    };
    // The poll's failure when the server no longer knows the secret (expired): a new code is
    // needed.
    static bool isExpired(const Outcome &outcome) { return outcome.failure == Failure::Status && outcome.status == 404; }
    static HttpRequest quickConnectEnabledRequest(const NetworkFolder &form);
    static HttpRequest quickConnectInitiateRequest(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client);
    static HttpRequest quickConnectPollRequest(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                               const QString &secret);
    static HttpRequest quickConnectSignInRequest(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                                 const QString &secret);
    // Whether the server has Quick Connect switched on (its bare true or false).
    static HttpCall quickConnectEnabled(const NetworkFolder &form, QObject *context, Handler<bool> done);
    // Starts a request: its secret and the code to show. A reply without both is BadReply.
    static HttpCall quickConnectInitiate(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                         QObject *context, Handler<QuickConnect> done);
    static HttpCall quickConnectPoll(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                     const QString &secret, QObject *context, Handler<QuickConnect> done);
    // The approved request exchanged for a token: the record as signIn makes it, the user name
    // the server's.
    static HttpCall quickConnectSignIn(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                       const QString &secret, QObject *context, Handler<NetworkFolder> done);

    // Browsing requests, with the source's headers and the time limits above.
    HttpRequest viewsRequest() const;
    // The request of one page of a home tab by its kind (the favourites and the resume row have
    // no paging and one order); pages count from 1.
    HttpRequest tabRequest(const Item &tab, int page, SortOrder sort) const;
    HttpRequest detailsRequest(const QString &itemId) const;
    HttpRequest favoriteRequest(const QString &itemId, bool mark) const;
    // Marks an item (a series or season: every episode of it) watched, or not.
    HttpRequest playedRequest(const QString &itemId, bool played) const;
    // The next unwatched episode of each series in progress, newest first.
    HttpRequest nextUpRequest() const;
    // The episode after episodeId in its series' viewing order (across seasons): the episodes
    // from episodeId on, two at most.
    HttpRequest nextEpisodeRequest(const QString &seriesId, const QString &episodeId) const;
    HttpRequest seasonsRequest(const QString &seriesId) const;
    // The episodes of a season as the series page asks for them, and as the resume row does.
    HttpRequest episodesRequest(const QString &seriesId, const QString &seasonId) const;
    HttpRequest resumeEpisodesRequest(const QString &seriesId, const QString &seasonId) const;
    HttpRequest searchRequest(const QString &term) const;
    // Playback: the playback information of an item (POST, with the device profile) and the
    // start, progress and stop reports, with the same headers and time limits.
    HttpRequest playbackInfoRequest(const QString &itemId) const;
    HttpRequest reportRequest(PlaybackReports::Kind kind, const PlaybackReports::Report &report) const;

    // The home's tabs (MediaItemReader::homeTabs).
    HttpCall tabs(QObject *context, Handler<QList<Item>> done) const;
    // One page of a tab: gridPage for libraries and favourites, resumeList for "resume".
    HttpCall tabPage(const Item &tab, int page, SortOrder sort, QObject *context,
                     Handler<MediaItemReader::Page> done) const;
    HttpCall search(const QString &term, QObject *context, Handler<MediaItemReader::Page> done) const;

    // What a detail page learns from the details of a movie or series: the item completed
    // (completeDetails), whether the user marked it as a favourite and the saved position.
    struct Details {
        Item item;
        bool favorite = false;
        qint64 resumeTicks = 0;
        bool played = false;
    };
    // Writes a detail reply into item: the reader's facts (MediaItemReader::readDetails), the
    // direct stream address of the first media source (of the item itself when the reply has
    // none) and that source's external subtitles in stream order.
    void completeDetails(const QJsonObject &reply, Item &item) const;
    // Writes the playback information of item into it: its first media source (the id), the
    // direct stream address of the item and that source's external subtitles; the saved
    // position when the reply tells one. A reply without a media source changes neither.
    void completePlayback(const MediaItemReader::PlaybackInfo &info, Item &item) const;
    // The details of item (by its id), completed into a copy of it.
    HttpCall details(const Item &item, QObject *context, Handler<Details> done) const;
    HttpCall seasons(const QString &seriesId, QObject *context, Handler<QList<Season>> done) const;
    // The episodes of a season as the resume row plays them.
    HttpCall resumeEpisodes(const QString &seriesId, const QString &seasonId, QObject *context,
                            Handler<QList<Item>> done) const;
    // The episodes of a season as the series page lists them, with their saved positions.
    HttpCall episodes(const QString &seriesId, const QString &seasonId, QObject *context,
                      Handler<QList<Item>> done) const;
    // Marks or unmarks a favourite. The request belongs to the application, so it is sent in
    // full even when the screen that asked closes at once; done (if any) gets its outcome
    // while context lives; taken (if any) runs once the server has taken it, whether or not
    // context lives (its own guard is its owner's).
    void setFavorite(const QString &itemId, bool mark, QObject *context = nullptr, Handler<bool> done = {},
                     std::function<void()> taken = {}) const;
    // Marks an item watched or not, as setFavorite sends a favourite mark.
    void setPlayed(const QString &itemId, bool played, QObject *context = nullptr, Handler<bool> done = {},
                   std::function<void()> taken = {}) const;
    // The next-up row, read as the resume row is (MediaItemReader::resumeList), without the
    // titles of the resume row (asked for at the same time): a half-watched episode is in both.
    HttpCall nextUp(QObject *context, Handler<MediaItemReader::Page> done) const;
    // The episode after episodeId (none: it is the last the server has).
    HttpCall nextEpisode(const QString &seriesId, const QString &episodeId, QObject *context,
                         Handler<std::optional<Item>> done) const;
    HttpCall playbackInfo(const QString &itemId, QObject *context, Handler<MediaItemReader::PlaybackInfo> done) const;
    // A report; its reply is not read. done (if any) gets the outcome.
    HttpCall report(PlaybackReports::Kind kind, const PlaybackReports::Report &report, QObject *context,
                    Handler<bool> done = {}) const;
    // Any request whose reply is a JSON object, with the failures of a sign-in (401 and 403
    // are Refused).
    static HttpCall sendForObject(const HttpRequest &request, QObject *context, Handler<QJsonObject> done);
    // A browsing request of this source whose reply is a JSON object: a 401 is SessionEnded,
    // its reason naming the source.
    HttpCall send(const HttpRequest &request, QObject *context, Handler<QJsonObject> done) const;
    // send() for a list reply: one whose "Items" is not an array is BadReply.
    HttpCall sendForList(const HttpRequest &request, QObject *context, Handler<QJsonObject> done) const;

    // What the player shows beside the picture, where the server offers it (the caller decides
    // that by the server's version; nothing here tries a route to find out).
    // The skippable segments of an item: Jellyfin's GET /MediaSegments/{id}, or the markers
    // among the chapters of Emby's item details.
    HttpRequest segmentsRequest(const QString &itemId) const;
    HttpCall segments(const QString &itemId, QObject *context, Handler<QList<MediaSegments::Segment>> done) const;
    // Jellyfin's trickplay description of an item (from its details), for its media source.
    HttpCall trickplay(const QString &itemId, const QString &mediaSourceId, QObject *context,
                       Handler<std::optional<Trickplay::Info>> done) const;
    // One Jellyfin tile image: /Videos/{id}/Trickplay/{width}/{index}.jpg?mediaSourceId=.
    QString trickplayTileUrl(const QString &itemId, const QString &mediaSourceId, int width, int index) const;
    // Emby's BIF archive of an item's thumbnails: GET /Videos/{id}/index.bif?Width=, at most
    // maxBifBytes; a reply that is no archive is BadReply.
    static constexpr qint64 maxBifBytes = 32 * 1024 * 1024;
    HttpRequest bifRequest(const QString &itemId, int width) const;
    HttpCall bif(const QString &itemId, int width, QObject *context, Handler<std::shared_ptr<Trickplay::BifArchive>> done) const;

    // Addresses for the image cache and the player.
    enum class Image { Primary, Backdrop };
    QString imageUrl(const QString &itemId, Image image, const QString &tag, int maxWidth) const;
    QString streamUrl(const QString &id) const;
    QString subtitleUrl(const QString &itemId, const QString &mediaSourceId, int index, const QString &codec) const;
    // The header the media engine opens a stream with: the token alone
    // (MediaServerDialects::tokenHeader).
    std::pair<QByteArray, QByteArray> streamHeader() const;
    // The headers of every browsing request: the stored authorization text and, for Emby,
    // X-Emby-Token.
    QList<HttpRequest::Header> headers() const;

    // The outcome of a finished request: its failure kind and reason, as a sign-in reads it.
    static Outcome outcomeOf(const HttpResult &result);
    // The outcome of a finished browsing request of this source (a 401 ends the session).
    Outcome sessionOutcomeOf(const HttpResult &result) const;
    // The reason of a failure kind, in the active language; name: the source's, for an
    // ended session.
    static QString reasonOf(Failure failure, int status, const QString &name = QString());

private:
    // A mark the application sends whatever becomes of the screen that asked (setFavorite).
    static void sendMark(const HttpRequest &request, QObject *context, Handler<bool> done, std::function<void()> taken);
    // An anonymous Quick Connect request of the form's server with the sign-in header.
    static HttpRequest quickConnectRequest(const QByteArray &method, const NetworkFolder &form,
                                           const MediaServerDialects::ClientInfo &client, const QString &path);
    // The record of a sign-in's reply (AuthenticationResult); BadReply without token or user.
    static void signedInRecord(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                               const Outcome &outcome, const QJsonObject &reply, const Handler<NetworkFolder> &done);
    // The stream address of streamId and the external subtitles of source (of item itemId)
    // written into item; no source: no subtitles.
    void writeMediaSource(const QString &itemId, const QString &streamId,
                          const std::optional<MediaItemReader::MediaSource> &source, Item &item) const;
    // <address><prefix><path>, the path already encoded.
    QUrl address(const QString &path) const;
    HttpRequest browse(const QByteArray &method, const QString &path) const;
    // A route of the user's own, with the user in its path or query as the dialect wants.
    HttpRequest userRoute(MediaServerDialects::UserRoute route, const QString &itemId = QString()) const;
    // The user id as a query member, named as the dialect wants.
    std::pair<QString, QString> userQuery() const;
    // A "Fields" list in the dialect.
    QString fields(const QString &list) const;
    static void withQuery(HttpRequest &request, const MediaServerDialects::QueryMembers &members);

    NetworkFolder m_source;
    MediaServerDialect m_dialect;
    const MediaServerDialects::Forms *m_forms;
};
