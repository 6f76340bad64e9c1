/*
 * Builds the HTTP requests for a media server account and turns the replies into records. Each
 * call pairs a request builder with a sender. The constructor fixes the dialect and its table of
 * forms: path prefix, header names, user routes and extra query members. Calls made after sign-in
 * go through browse(), which adds the stored authorization, timeouts and a size limit. Their
 * replies pass through send() or sendForList(), which map a 401 to an ended session and reject
 * replies that are not JSON objects, or whose ids could leave the intended path. Handlers always
 * get an Outcome together with a value, and the value is empty when the Outcome fails. The
 * instance is copied into the callbacks, so a reply can arrive after the caller's object is gone.
 */
#include "core/MediaServerApi.h"

#include "core/SourceSecrets.h"
#include "tool/HttpClient.h"
#include "tool/HttpResult.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A nameless resume tab used only by nextUp() to fetch the resume row, whose ids are then removed
// from the next-up row.
Item nextUpResumeTab()
{
    Item tab;
    tab.id = u"resume"_s;
    tab.type = u"resume"_s;
    return tab;
}

// Percent-encodes an id so it fills exactly one path segment; for example, "a/b" becomes "a%2Fb"
// and cannot add a path level.
QString segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The fields of the poster grid and of search; fields() may shorten the list for a dialect.
const QString gridFields = u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,Status,EndDate,Prefix"_s;
const QString imageTypes = u"Primary,Backdrop,Thumb"_s;

// An Outcome for a failure, carrying the translated reason text for that failure and status.
MediaServerApi::Outcome failed(MediaServerApi::Failure failure, int status)
{
    return {failure, status, MediaServerApi::reasonOf(failure, status)};
}

// List replies must carry their entries as an "Items" array; sendForList relies on this check to
// reject other shapes.
bool isList(const QJsonObject &reply)
{
    return reply.value("Items"_L1).isArray();
}

} // namespace

// Reads the stored sort setting: "2" and "3" pick the two date orders, and any other text, empty
// included, sorts by name.
MediaServerApi::SortOrder MediaServerApi::sortOrderOf(const QString &value)
{
    if (value == u"2"_s)
        return SortOrder::LatestAdded;
    if (value == u"3"_s)
        return SortOrder::LatestReleased;
    return SortOrder::ByName;
}

// ByName leaves the switch on purpose, so the name order at the end serves both it and any value
// outside the enum.
MediaServerApi::Sort MediaServerApi::sortOf(SortOrder order)
{
    switch (order) {
    case SortOrder::ByName: break;
    case SortOrder::LatestAdded: return {u"DateCreated,SortName"_s, u"Descending"_s};
    case SortOrder::LatestReleased: return {u"ProductionYear,PremiereDate,SortName"_s, u"Descending"_s};
    }
    return {u"SortName"_s, u"Ascending"_s};
}

// A missing type reads as empty. Every type not named here, including a library of type "movies",
// gives Movies.
MediaServerApi::TabKind MediaServerApi::tabKindOf(const Item &tab)
{
    const QString type = tab.type.value_or(QString());
    if (type == u"resume"_s)
        return TabKind::Resume;
    if (type == u"nextup"_s)
        return TabKind::NextUp;
    if (type == u"favorite"_s)
        return TabKind::Favorites;
    if (type == u"tvshows"_s)
        return TabKind::Series;
    return TabKind::Movies;
}

// The tab's type "nextup" is what tabKindOf() recognises. The name is translated in the context of
// the home page.
Item MediaServerApi::nextUpTab()
{
    Item tab;
    tab.id = u"nextup"_s;
    tab.type = u"nextup"_s;
    tab.name = QCoreApplication::translate("MovieHomePage", "Next up");
    return tab;
}

// The initialisers read m_source after it has been moved into. This relies on members initialising
// in declaration order, with m_source declared before m_dialect and m_forms.
MediaServerApi::MediaServerApi(NetworkFolder source)
    : m_source(std::move(source))
    , m_dialect(MediaServerDialects::of(m_source))
    , m_forms(&MediaServerDialects::forms(m_dialect))
{
}

// None and Cancelled give no text. The name fills only the ended-session text, and the status
// fills only the HTTP text.
QString MediaServerApi::reasonOf(Failure failure, int status, const QString &name)
{
    switch (failure) {
    case Failure::None:
    case Failure::Cancelled: return {};
    case Failure::Refused: return QCoreApplication::translate("MediaServerApi", "The server refused the user name or password");
    case Failure::SessionEnded: return QCoreApplication::translate("MediaServerApi", "Your sign-in to %1 has ended").arg(name);
    case Failure::Unreachable: return QCoreApplication::translate("MediaServerApi", "The server cannot be reached");
    case Failure::TimedOut: return QCoreApplication::translate("MediaServerApi", "The server did not answer in time");
    case Failure::Status: return QCoreApplication::translate("MediaServerApi", "The server answered HTTP %1").arg(status);
    case Failure::BadReply: return QCoreApplication::translate("MediaServerApi", "The server's reply cannot be read");
    }
    return {};
}

// Used for calls made after sign-in, where a 401 means the stored token no longer works. It
// therefore becomes SessionEnded, naming the source, while a 403 stays a plain Status failure; in
// outcomeOf both read as Refused. Results that are not HTTP statuses go through outcomeOf
// unchanged.
MediaServerApi::Outcome MediaServerApi::sessionOutcomeOf(const HttpResult &r) const
{
    if (r.kind != HttpResult::Kind::Status)
        return outcomeOf(r);
    if (r.status == 401)
        return {Failure::SessionEnded, r.status, reasonOf(Failure::SessionEnded, r.status, m_source.name.value_or(QString()))};
    return failed(Failure::Status, r.status);
}

// Done gives the default Outcome, which is the good one. TLS failures count as unreachable, and
// unreadable, unwritable or oversized bodies count as a bad reply. The return after the switch
// covers values outside the enum.
MediaServerApi::Outcome MediaServerApi::outcomeOf(const HttpResult &r)
{
    using K = HttpResult::Kind;
    switch (r.kind) {
    case K::Done: return {};
    case K::Cancelled: return {Failure::Cancelled, 0, {}};
    case K::TimedOut: return failed(Failure::TimedOut, r.status);
    case K::Unreachable:
    case K::Tls: return failed(Failure::Unreachable, r.status);
    case K::Unreadable:
    case K::WriteFailed:
    case K::TooLarge: return failed(Failure::BadReply, r.status);
    case K::Status:
        return failed(r.status == 401 || r.status == 403 ? Failure::Refused : Failure::Status, r.status);
    }
    return failed(Failure::BadReply, r.status);
}

// The URL is the plain concatenation of address, dialect prefix and path, so the stored address
// must not end in a path of its own. The user name and password go as a JSON body, and a missing
// one becomes an empty text.
HttpRequest MediaServerApi::signInRequest(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client)
{
    const MediaServerDialect dialect = MediaServerDialects::of(form);
    const QString url = form.networkAddress.value_or(QString()) + MediaServerDialects::pathPrefix(dialect)
        + u"/Users/AuthenticateByName"_s;
    HttpRequest request = HttpRequest::post(QUrl(url));
    request.withHeader(MediaServerDialects::authorizationHeader(dialect),
                       MediaServerDialects::signInAuthorization(dialect, client))
        .withHeader("User-Agent", "Tarvix/" + client.version.toUtf8())
        .withHeader("Accept-Language", "zh-CN,zh-Hans;q=0.9")
        .withJson(QJsonDocument(QJsonObject{{u"Username"_s, form.userName.value_or(QString())},
                                            {u"Pw"_s, form.password.value_or(QString())}}))
        .withMaxBody(maxReplyBytes);
    return request;
}

// form and client are captured by value, because the callback runs after this call returns.
HttpCall MediaServerApi::signIn(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                QObject *context, Handler<NetworkFolder> done)
{
    return sendForObject(signInRequest(form, client), context,
                         [form, client, done](const Outcome &outcome, const QJsonObject &reply) {
        signedInRecord(form, client, outcome, reply, done);
    });
}

// Shared by password sign-in and Quick Connect. A good status alone is not enough: the reply must
// carry a non-empty string AccessToken and a non-empty string User.Id. Otherwise the caller gets
// BadReply with the status kept. The stored authorization is computed from the dialect, client,
// user id and token, so later requests need neither name nor password.
void MediaServerApi::signedInRecord(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                    const Outcome &outcome, const QJsonObject &reply, const Handler<NetworkFolder> &done)
{
    if (!outcome.ok()) {
        done(outcome, {});
        return;
    }
    const QJsonValue token = reply.value("AccessToken"_L1);
    const QJsonObject user = reply.value("User"_L1).toObject();
    const QJsonValue userId = user.value("Id"_L1);
    if (!token.isString() || token.toString().isEmpty() || !userId.isString() || userId.toString().isEmpty()) {
        done(failed(Failure::BadReply, outcome.status), {});
        return;
    }
    // Browsing needs the token alone: the password is not kept.
    NetworkFolder record = SourceSecrets::signedIn(form);
    record.userID = userId.toString();
    record.token = token.toString();
    // Signed in without typing a name (Quick Connect): the server's name of the user.
    if (record.userName.value_or(QString()).isEmpty())
        record.userName = user.value("Name"_L1).toString();
    record.auth = MediaServerDialects::storedAuthorization(MediaServerDialects::of(form), client,
                                                           *record.userID, *record.token);
    done(outcome, record);
}

// The authorization header is sent only when the client has a device id.
// quickConnectEnabledRequest passes an empty ClientInfo, so its check goes without one.
HttpRequest MediaServerApi::quickConnectRequest(const QByteArray &method, const NetworkFolder &form,
                                                const MediaServerDialects::ClientInfo &client, const QString &path)
{
    const MediaServerDialect dialect = MediaServerDialects::of(form);
    HttpRequest request(method, QUrl(form.networkAddress.value_or(QString()) + MediaServerDialects::pathPrefix(dialect) + path));
    if (!client.deviceId.isEmpty())
        request.withHeader(MediaServerDialects::authorizationHeader(dialect),
                           MediaServerDialects::signInAuthorization(dialect, client));
    request.withTimeouts(timeoutMs, timeoutMs).withDeadline(deadlineMs).withMaxBody(maxReplyBytes);
    return request;
}

HttpRequest MediaServerApi::quickConnectEnabledRequest(const NetworkFolder &form)
{
    return quickConnectRequest("GET", form, {}, u"/QuickConnect/Enabled"_s);
}

HttpRequest MediaServerApi::quickConnectInitiateRequest(const NetworkFolder &form,
                                                        const MediaServerDialects::ClientInfo &client)
{
    return quickConnectRequest("POST", form, client, u"/QuickConnect/Initiate"_s);
}

HttpRequest MediaServerApi::quickConnectPollRequest(const NetworkFolder &form,
                                                    const MediaServerDialects::ClientInfo &client, const QString &secret)
{
    HttpRequest request = quickConnectRequest("GET", form, client, u"/QuickConnect/Connect"_s);
    // The secret from the initiate reply identifies which pending Quick Connect request is being
    // polled.
    request.withQuery(u"secret"_s, secret);
    return request;
}

HttpRequest MediaServerApi::quickConnectSignInRequest(const NetworkFolder &form,
                                                      const MediaServerDialects::ClientInfo &client, const QString &secret)
{
    HttpRequest request = quickConnectRequest("POST", form, client, u"/Users/AuthenticateWithQuickConnect"_s);
    // The body is compact JSON carrying the same secret.
    request.withBody(QJsonDocument(QJsonObject{{u"Secret"_s, secret}}).toJson(QJsonDocument::Compact), "application/json");
    return request;
}

// This goes straight to HttpClient because the reply is not a JSON object, so deliverObject would
// reject it. outcomeOf is used, since no session exists yet.
HttpCall MediaServerApi::quickConnectEnabled(const NetworkFolder &form, QObject *context, Handler<bool> done)
{
    return HttpClient::send(quickConnectEnabledRequest(form), context, [done](const HttpResult &r) {
        const Outcome outcome = outcomeOf(r);
        // The reply is a bare JSON boolean; anything else reads as switched off.
        done(outcome, outcome.ok() && r.body.trimmed() == "true");
    });
}

namespace {

// Both Secret and Code must be non-empty texts. A missing or non-boolean Authenticated reads as
// false.
std::optional<MediaServerApi::QuickConnect> quickConnectOf(const QJsonObject &reply)
{
    const QString secret = reply.value("Secret"_L1).toString();
    const QString code = reply.value("Code"_L1).toString();
    if (secret.isEmpty() || code.isEmpty())
        return std::nullopt;
    return MediaServerApi::QuickConnect{secret, code, reply.value("Authenticated"_L1).toBool()};
}

} // namespace

HttpCall MediaServerApi::quickConnectInitiate(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                              QObject *context, Handler<QuickConnect> done)
{
    return sendForObject(quickConnectInitiateRequest(form, client), context,
                         [done](const Outcome &outcome, const QJsonObject &reply) {
        if (!outcome.ok())
            return done(outcome, {});
        const auto started = quickConnectOf(reply);
        // A good status with an unusable body still fails, as BadReply, and the handler then gets
        // a default QuickConnect.
        done(started ? outcome : failed(Failure::BadReply, outcome.status), started.value_or(QuickConnect()));
    });
}

HttpCall MediaServerApi::quickConnectPoll(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                          const QString &secret, QObject *context, Handler<QuickConnect> done)
{
    return sendForObject(quickConnectPollRequest(form, client, secret), context,
                         [done, secret](const Outcome &outcome, const QJsonObject &reply) {
        if (!outcome.ok())
            return done(outcome, {});
        // The secret is the one polled with, not one read from the reply; Code may come back
        // empty.
        done(outcome, QuickConnect{secret, reply.value("Code"_L1).toString(), reply.value("Authenticated"_L1).toBool()});
    });
}

HttpCall MediaServerApi::quickConnectSignIn(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                            const QString &secret, QObject *context, Handler<NetworkFolder> done)
{
    return sendForObject(quickConnectSignInRequest(form, client, secret), context,
                         [form, client, done](const Outcome &outcome, const QJsonObject &reply) {
        signedInRecord(form, client, outcome, reply, done);
    });
}

// A request without authorization headers, taking a bare address and dialect because no signed-in
// source exists yet.
HttpRequest MediaServerApi::publicInfoRequest(const QString &address, MediaServerDialect dialect)
{
    HttpRequest request = HttpRequest::get(QUrl(address + MediaServerDialects::pathPrefix(dialect) + u"/System/Info/Public"_s));
    request.withTimeouts(timeoutMs, timeoutMs).withDeadline(deadlineMs).withMaxBody(maxReplyBytes);
    return request;
}

HttpCall MediaServerApi::serverFeatures(const QString &address, MediaServerDialect dialect, QObject *context,
                                        Handler<ServerFeatures> done)
{
    return sendForObject(publicInfoRequest(address, dialect), context,
                         [done](const Outcome &outcome, const QJsonObject &info) {
        // On failure the handler gets default features rather than a partly read reply.
        done(outcome, outcome.ok() ? ServerFeatures::fromPublicInfo(info) : ServerFeatures());
    });
}

namespace {

// A finished request with its outcome read by outcome: the JSON object of a good reply, or
// the failure.
void deliverObject(const HttpResult &r, MediaServerApi::Outcome outcome, bool list,
                   const MediaServerApi::Handler<QJsonObject> &done)
{
    // The HTTP status is copied into every outcome, good ones included, so handlers can always
    // read it.
    outcome.status = r.status;
    if (!outcome.ok()) {
        done(outcome, {});
        return;
    }
    const auto json = r.json();
    // A reply that is not a JSON object, a list reply without an "Items" array, or any unsafe id
    // at any depth rejects the whole reply as BadReply. None of it is read.
    if (!json || !json->isObject() || (list && !isList(json->object())) || MediaItemReader::hasUnsafeId(json->object())) {
        done(failed(MediaServerApi::Failure::BadReply, r.status), {});
        return;
    }
    done(outcome, json->object());
}

} // namespace

// Static and without session mapping, so a 401 here reads as Refused. It serves sign-in, Quick
// Connect and public info.
HttpCall MediaServerApi::sendForObject(const HttpRequest &request, QObject *context, Handler<QJsonObject> done)
{
    return HttpClient::send(request, context, [done](const HttpResult &r) { deliverObject(r, outcomeOf(r), false, done); });
}

HttpCall MediaServerApi::send(const HttpRequest &request, QObject *context, Handler<QJsonObject> done) const
{
    // The copy travels in the callback, so the reply is handled with this source's name even if
    // the caller's instance is gone by then.
    MediaServerApi api = *this;
    return HttpClient::send(request, context,
                            [api, done](const HttpResult &r) { deliverObject(r, api.sessionOutcomeOf(r), false, done); });
}

// The same as send(), with the extra rule that the reply must be a list.
HttpCall MediaServerApi::sendForList(const HttpRequest &request, QObject *context, Handler<QJsonObject> done) const
{
    MediaServerApi api = *this;
    return HttpClient::send(request, context,
                            [api, done](const HttpResult &r) { deliverObject(r, api.sessionOutcomeOf(r), true, done); });
}

// The first header always carries the stored authorization. The token header is added only when
// the dialect names one. Missing values are sent as empty texts.
QList<HttpRequest::Header> MediaServerApi::headers() const
{
    QList<HttpRequest::Header> list{{m_forms->authorizationHeader, m_source.auth.value_or(QString()).toUtf8()}};
    if (!m_forms->tokenHeaderName.isEmpty())
        list.append({m_forms->tokenHeaderName, m_source.token.value_or(QString()).toUtf8()});
    return list;
}

// When the dialect accepts every field, the list passes unchanged. Otherwise only names that
// isItemField accepts survive, in order, with empty parts dropped, and the result can be "".
// resumeEpisodesRequest depends on that empty case.
QString MediaServerApi::fields(const QString &list) const
{
    if (m_forms->allFields)
        return list;
    QStringList kept;
    for (const QString &name : list.split(u',', Qt::SkipEmptyParts)) {
        if (MediaServerDialects::isItemField(name))
            kept << name;
    }
    return kept.join(u',');
}

// Appends the dialect's extra query members in their table order.
void MediaServerApi::withQuery(HttpRequest &request, const MediaServerDialects::QueryMembers &members)
{
    for (const auto &[name, value] : members)
        request.withQuery(name, value);
}

// Concatenated without adding a separator, so every path passed in starts with "/".
QUrl MediaServerApi::address(const QString &path) const
{
    return QUrl(m_source.networkAddress.value_or(QString()) + m_forms->pathPrefix + path);
}

// The base of every signed-in request: dialect headers, both timeouts, an overall deadline and the
// reply size limit.
HttpRequest MediaServerApi::browse(const QByteArray &method, const QString &path) const
{
    HttpRequest request(method, address(path));
    for (const auto &[name, value] : headers())
        request.withHeader(name, value);
    request.withTimeouts(timeoutMs, timeoutMs).withDeadline(deadlineMs).withMaxBody(maxReplyBytes);
    return request;
}

// The query member that names the user; the member name comes from the dialect, and a missing user
// id becomes empty.
std::pair<QString, QString> MediaServerApi::userQuery() const
{
    return {m_forms->userQueryName, m_source.userID.value_or(QString())};
}

// The route template is picked by the enum's value as an index into the dialect's table. {u} and
// {id} are replaced with percent-encoded ids, so neither can change the path's shape. The user
// also goes in the query when the dialect asks for it.
HttpRequest MediaServerApi::userRoute(MediaServerDialects::UserRoute route, const QString &itemId) const
{
    QString path = m_forms->userRoutes.at(int(route));
    path.replace(u"{u}"_s, segment(m_source.userID.value_or(QString())));
    path.replace(u"{id}"_s, segment(itemId));
    HttpRequest request = browse("GET", path);
    if (m_forms->userInQuery) {
        const auto [name, value] = userQuery();
        request.withQuery(name, value);
    }
    return request;
}

HttpRequest MediaServerApi::viewsRequest() const
{
    HttpRequest request = userRoute(MediaServerDialects::UserRoute::Views);
    // External content is excluded from the views, so the home tabs come from the user's own
    // libraries.
    request.withQuery(m_forms->includeExternalContentName, u"false"_s);
    return request;
}

// NextUp delegates to its own endpoint. Resume asks for videos only, up to resumeLimit. Favorites
// asks for movies and series across all libraries, in one unpaged request. Movies and Series fall
// through to a paged query under the tab's library.
HttpRequest MediaServerApi::tabRequest(const Item &tab, int page, SortOrder sort) const
{
    using MediaServerDialects::UserRoute;
    switch (tabKindOf(tab)) {
    case TabKind::NextUp:
        return nextUpRequest();
    case TabKind::Resume: {
        HttpRequest request = userRoute(UserRoute::Resume);
        request.withQuery(u"Fields"_s, fields(u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear"_s));
        withQuery(request, m_forms->resumeExtra);
        request.withQuery(u"MediaTypes"_s, u"Video"_s)
            .withQuery(u"Limit"_s, QString::number(resumeLimit))
            .withQuery(u"ImageTypeLimit"_s, u"1"_s)
            .withQuery(u"EnableImageTypes"_s, imageTypes);
        return request;
    }
    case TabKind::Favorites: {
        HttpRequest request = userRoute(UserRoute::Items);
        request.withQuery(u"SortOrder"_s, u"Ascending"_s)
            .withQuery(u"Filters"_s, u"IsFavorite"_s)
            .withQuery(u"Recursive"_s, u"true"_s)
            .withQuery(u"Fields"_s, fields(u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,Status,EndDate"_s))
            .withQuery(u"CollapseBoxSetItems"_s, u"false"_s)
            .withQuery(u"IncludeItemTypes"_s, u"Movie,Series"_s)
            .withQuery(u"SortBy"_s, u"SortName"_s);
        return request;
    }
    case TabKind::Movies:
    case TabKind::Series:
        break;
    }
    HttpRequest request = userRoute(UserRoute::Items);
    const Sort order = sortOf(sort);
    request.withQuery(u"Fields"_s, fields(gridFields))
        .withQuery(u"EnableImageTypes"_s, imageTypes)
        .withQuery(u"ImageTypeLimit"_s, u"1"_s)
        .withQuery(u"StartIndex"_s, QString::number(qint64(std::max(page, 1) - 1) * pageSize))
        .withQuery(u"Limit"_s, QString::number(pageSize))
        .withQuery(u"ParentId"_s, tab.id.value_or(QString()))
        .withQuery(u"SortBy"_s, order.sortBy)
        .withQuery(u"SortOrder"_s, order.sortOrder)
        .withQuery(u"IncludeItemTypes"_s, tabKindOf(tab) == TabKind::Series ? u"Series"_s : u"Movie"_s)
        .withQuery(u"Recursive"_s, u"true"_s);
    return request;
}

// The single-item user route, also used for Emby-style segments and for trickplay data.
HttpRequest MediaServerApi::detailsRequest(const QString &itemId) const
{
    return userRoute(MediaServerDialects::UserRoute::Item, itemId);
}

HttpRequest MediaServerApi::favoriteRequest(const QString &itemId, bool mark) const
{
    HttpRequest request = userRoute(MediaServerDialects::UserRoute::FavoriteItem, itemId);
    // The route is built as a GET and then switched: POST marks the favourite and DELETE removes
    // it.
    request.method = mark ? "POST" : "DELETE";
    return request;
}

HttpRequest MediaServerApi::playedRequest(const QString &itemId, bool played) const
{
    HttpRequest request = userRoute(MediaServerDialects::UserRoute::PlayedItem, itemId);
    // The same route switch as favourites: POST marks the item played and DELETE marks it
    // unplayed.
    request.method = played ? "POST" : "DELETE";
    return request;
}

HttpRequest MediaServerApi::nextUpRequest() const
{
    // This endpoint always takes the user in the query, whatever userInQuery says for the user
    // routes.
    HttpRequest request = browse("GET", u"/Shows/NextUp"_s);
    const auto [name, value] = userQuery();
    request.withQuery(name, value)
        .withQuery(u"Limit"_s, QString::number(resumeLimit))
        .withQuery(u"Fields"_s, u"PrimaryImageAspectRatio"_s)
        .withQuery(u"ImageTypeLimit"_s, u"1"_s)
        .withQuery(u"EnableImageTypes"_s, imageTypes);
    return request;
}

HttpRequest MediaServerApi::nextEpisodeRequest(const QString &seriesId, const QString &episodeId) const
{
    // With StartItemId and a Limit of 2, the reply should hold the episode itself and the one
    // after it; nextEpisode() checks that the first entry is indeed the episode.
    HttpRequest request = browse("GET", u"/Shows/"_s + segment(seriesId) + u"/Episodes"_s);
    const auto [name, value] = userQuery();
    request.withQuery(name, value)
        .withQuery(u"StartItemId"_s, episodeId)
        .withQuery(u"Limit"_s, u"2"_s)
        .withQuery(u"ImageTypeLimit"_s, u"1"_s);
    return request;
}

HttpRequest MediaServerApi::seasonsRequest(const QString &seriesId) const
{
    HttpRequest request = browse("GET", u"/Shows/"_s + segment(seriesId) + u"/Seasons"_s);
    const auto [name, value] = userQuery();
    request.withQuery(name, value)
        .withQuery(u"Fields"_s, fields(u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ChildCount,ProductionYear,Status,EndDate"_s));
    // Dialect extras follow Fields, so any member they repeat comes after it in the query.
    withQuery(request, m_forms->seasonsExtra);
    return request;
}

HttpRequest MediaServerApi::episodesRequest(const QString &seriesId, const QString &seasonId) const
{
    // The season goes in the query, while only the series id is percent-encoded as a path segment.
    HttpRequest request = browse("GET", u"/Shows/"_s + segment(seriesId) + u"/Episodes"_s);
    const auto [name, value] = userQuery();
    request.withQuery(name, value)
        .withQuery(u"SeasonId"_s, seasonId)
        .withQuery(u"Fields"_s, fields(u"CanDelete,People,PrimaryImageAspectRatio,DateCreated,Genres,MediaStreams,MediaSources,Path,ParentId,Overview"_s))
        .withQuery(u"ImageTypeLimit"_s, u"1"_s);
    return request;
}

HttpRequest MediaServerApi::resumeEpisodesRequest(const QString &seriesId, const QString &seasonId) const
{
    HttpRequest request = browse("GET", u"/Shows/"_s + segment(seriesId) + u"/Episodes"_s);
    const auto [name, value] = userQuery();
    request.withQuery(u"EnableImageTypes"_s, imageTypes);
    // None of these is an item field of Jellyfin, which returns them all the same: no list.
    if (const QString list = fields(u"BasicSyncInfo,RunTimeTicks,CommunityRating,ProductionYear,EndDate,Container"_s);
        !list.isEmpty())
        request.withQuery(u"Fields"_s, list);
    request.withQuery(u"SeasonId"_s, seasonId)
        .withQuery(name, value);
    return request;
}

HttpRequest MediaServerApi::searchRequest(const QString &term) const
{
    // The search spans all libraries recursively. The dialect's extras are added before
    // IncludeItemTypes, which ends the query.
    HttpRequest request = userRoute(MediaServerDialects::UserRoute::Items);
    request.withQuery(u"SearchTerm"_s, term)
        .withQuery(u"Fields"_s, fields(gridFields))
        .withQuery(u"EnableImageTypes"_s, imageTypes)
        .withQuery(u"ImageTypeLimit"_s, u"1"_s)
        .withQuery(u"SortBy"_s, u"SortName"_s)
        .withQuery(u"SortOrder"_s, u"Ascending"_s)
        .withQuery(u"Recursive"_s, u"true"_s);
    withQuery(request, m_forms->searchExtra);
    request.withQuery(u"IncludeItemTypes"_s, u"Movie,Series"_s);
    return request;
}

HttpRequest MediaServerApi::playbackInfoRequest(const QString &itemId) const
{
    // A POST whose JSON body comes from PlaybackReports. The dialect's extras come before the user
    // member.
    HttpRequest request = browse("POST", u"/Items/"_s + segment(itemId) + u"/PlaybackInfo"_s);
    withQuery(request, m_forms->playbackInfoExtra);
    const auto [name, value] = userQuery();
    request.withQuery(name, value).withBody(PlaybackReports::playbackInfoBody(), "application/json");
    return request;
}

HttpRequest MediaServerApi::reportRequest(PlaybackReports::Kind kind, const PlaybackReports::Report &report) const
{
    using K = PlaybackReports::Kind;
    // The path follows the kind: start, progress, or stopped as the default for any other kind.
    // Only start and progress reports get the dialect's extras.
    const QString path = kind == K::Start ? u"/Sessions/Playing"_s
        : kind == K::Progress             ? u"/Sessions/Playing/Progress"_s
                                          : u"/Sessions/Playing/Stopped"_s;
    HttpRequest request = browse("POST", path);
    if (kind != K::Stop)
        withQuery(request, m_forms->reportExtra);
    request.withBody(PlaybackReports::body(kind, report), "application/json");
    return request;
}

HttpCall MediaServerApi::playbackInfo(const QString &itemId, QObject *context,
                                      Handler<MediaItemReader::PlaybackInfo> done) const
{
    // On failure the handler gets an empty PlaybackInfo rather than a partly read one.
    return send(playbackInfoRequest(itemId), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::playbackInfo(reply) : MediaItemReader::PlaybackInfo());
    });
}

HttpCall MediaServerApi::report(PlaybackReports::Kind kind, const PlaybackReports::Report &report, QObject *context,
                                Handler<bool> done) const
{
    MediaServerApi api = *this;
    // The reply body is not read, because reports need only the status. done may be empty, and
    // then the result is dropped.
    return HttpClient::send(reportRequest(kind, report), context, [api, done](const HttpResult &r) {
        if (done)
            done(api.sessionOutcomeOf(r), r.ok());
    });
}

HttpCall MediaServerApi::tabs(QObject *context, Handler<QList<Item>> done) const
{
    // Only a list reply reaches homeTabs; anything else fails before reading.
    return sendForList(viewsRequest(), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::homeTabs(reply) : QList<Item>());
    });
}

HttpCall MediaServerApi::tabPage(const Item &tab, int page, SortOrder sort, QObject *context,
                                 Handler<MediaItemReader::Page> done) const
{
    // Next up takes two requests, and nextUp() merges them.
    if (tabKindOf(tab) == TabKind::NextUp)
        return nextUp(context, std::move(done));
    const bool resume = tabKindOf(tab) == TabKind::Resume;
    return sendForList(tabRequest(tab, page, sort), context,
                         [resume, done](const Outcome &outcome, const QJsonObject &reply) {
        if (!outcome.ok())
            done(outcome, {});
        else
            done(outcome, resume ? MediaItemReader::resumeList(reply) : MediaItemReader::gridPage(reply));
    });
}

HttpCall MediaServerApi::search(const QString &term, QObject *context, Handler<MediaItemReader::Page> done) const
{
    return sendForList(searchRequest(term), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::searchResults(reply) : MediaItemReader::Page());
    });
}

void MediaServerApi::writeMediaSource(const QString &itemId, const QString &streamId,
                                      const std::optional<MediaItemReader::MediaSource> &source, Item &item) const
{
    // The stream URL is set even without a source. Subtitles are cleared first, so a reply without
    // a source leaves the item with none, not with those of an earlier reply.
    item.url = streamUrl(streamId);
    item.subtitles.clear();
    if (!source)
        return;
    for (const auto &s : source->externalSubtitles)
        item.subtitles.append({s.displayTitle, subtitleUrl(itemId, source->id, s.index, s.codec)});
}

// Streams by the first media source's id. Missing source or empty id: item id instead.
void MediaServerApi::completeDetails(const QJsonObject &reply, Item &item) const
{
    MediaItemReader::readDetails(reply, item);
    const QString itemId = item.id.value_or(QString());
    const auto source = MediaItemReader::firstMediaSource(reply);
    const QString sourceId = source ? source->id : QString();
    writeMediaSource(itemId, sourceId.isEmpty() ? itemId : sourceId, source, item);
}

// Nothing changes without a source. With one, the stream URL is built from the item id, unlike
// completeDetails, while subtitle URLs still use the source id. The position is written only when
// the reply carries one.
void MediaServerApi::completePlayback(const MediaItemReader::PlaybackInfo &info, Item &item) const
{
    if (info.source) {
        const QString itemId = item.id.value_or(QString());
        item.mediaSourceId = info.source->id;
        writeMediaSource(itemId, itemId, info.source, item);
    }
    if (info.positionTicks)
        item.playbackPositionTicks = *info.positionTicks;
}

std::pair<QByteArray, QByteArray> MediaServerApi::streamHeader() const
{
    // The header pair carrying the stored token in the dialect's form; a missing token gives an
    // empty text.
    return MediaServerDialects::tokenHeader(m_dialect, m_source.token.value_or(QString()));
}

HttpCall MediaServerApi::details(const Item &item, QObject *context, Handler<Details> done) const
{
    MediaServerApi api = *this;
    return send(detailsRequest(item.id.value_or(QString())), context,
                         [api, item, done](const Outcome &outcome, const QJsonObject &reply) {
        // Starts from the given item, so a failed reply hands it back unchanged with favourite
        // false and resume ticks 0.
        Details details{item, false, 0};
        if (outcome.ok()) {
            api.completeDetails(reply, details.item);
            details.favorite = MediaItemReader::isFavorite(reply);
            details.resumeTicks = details.item.playbackPositionTicks;
            details.played = details.item.played;
        }
        done(outcome, details);
    });
}

HttpCall MediaServerApi::resumeEpisodes(const QString &seriesId, const QString &seasonId, QObject *context,
                                        Handler<QList<Item>> done) const
{
    return sendForList(resumeEpisodesRequest(seriesId, seasonId), context,
                       [done](const Outcome &outcome, const QJsonObject &reply) {
        // Read with the episode reader, like a season's play list.
        done(outcome, outcome.ok() ? MediaItemReader::episodes(reply) : QList<Item>());
    });
}

HttpCall MediaServerApi::seasons(const QString &seriesId, QObject *context, Handler<QList<Season>> done) const
{
    return sendForList(seasonsRequest(seriesId), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        // Entries without an id are skipped by the reader.
        done(outcome, outcome.ok() ? MediaItemReader::seasons(reply) : QList<Season>());
    });
}

HttpCall MediaServerApi::episodes(const QString &seriesId, const QString &seasonId, QObject *context,
                                  Handler<QList<Item>> done) const
{
    return sendForList(episodesRequest(seriesId, seasonId), context,
                         [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::episodes(reply) : QList<Item>());
    });
}

void MediaServerApi::setFavorite(const QString &itemId, bool mark, QObject *context, Handler<bool> done,
                                 std::function<void()> taken) const
{
    // Runs taken only when the server accepts the change; see sendMark() for how the answer
    // reaches the caller.
    sendMark(favoriteRequest(itemId, mark), context, std::move(done), std::move(taken));
}

void MediaServerApi::setPlayed(const QString &itemId, bool played, QObject *context, Handler<bool> done,
                               std::function<void()> taken) const
{
    sendMark(playedRequest(itemId, played), context, std::move(done), std::move(taken));
}

// Fetches the resume row and the next-up row at once and drops from next up every item already in
// the resume row; with resume ids {a} and next up [a, b], the handler gets [b]. The shared Rows
// live as long as either callback, and the handler runs once, after the second reply. The outcome
// handed over is that of the next-up request, and the returned call is that request's.
HttpCall MediaServerApi::nextUp(QObject *context, Handler<MediaItemReader::Page> done) const
{
    // Both rows in parallel; the row is handed over once both answered. A failed resume row
    // drops nothing.
    struct Rows {
        std::optional<QSet<QString>> resumed;
        std::optional<std::pair<Outcome, MediaItemReader::Page>> next;
    };
    auto rows = std::make_shared<Rows>();
    const auto deliver = [rows, done] {
        if (!rows->resumed || !rows->next)
            return;
        auto [outcome, page] = *rows->next;
        QList<Item> kept;
        for (const Item &item : std::as_const(page.items)) {
            if (!rows->resumed->contains(item.id.value_or(QString())))
                kept.append(item);
        }
        page.items = kept;
        done(outcome, page);
    };
    // tabRequest ignores page and sort for the resume tab, so these arguments do not matter here.
    sendForList(tabRequest(nextUpResumeTab(), 1, SortOrder::ByName), context,
                [rows, deliver](const Outcome &outcome, const QJsonObject &reply) {
        QSet<QString> ids;
        // A failed resume reply leaves the set empty, so nothing is removed from next up.
        if (outcome.ok()) {
            for (const Item &item : MediaItemReader::resumeList(reply).items)
                ids.insert(item.id.value_or(QString()));
        }
        rows->resumed = ids;
        deliver();
    });
    return sendForList(nextUpRequest(), context, [rows, deliver](const Outcome &outcome, const QJsonObject &reply) {
        // The next-up row is read with the resume reader, the same as the resume tab.
        rows->next = std::pair(outcome, outcome.ok() ? MediaItemReader::resumeList(reply) : MediaItemReader::Page());
        deliver();
    });
}

HttpCall MediaServerApi::nextEpisode(const QString &seriesId, const QString &episodeId, QObject *context,
                                     Handler<std::optional<Item>> done) const
{
    return sendForList(nextEpisodeRequest(seriesId, episodeId), context,
                       [done, episodeId](const Outcome &outcome, const QJsonObject &reply) {
        std::optional<Item> next;
        if (outcome.ok()) {
            const QList<Item> list = MediaItemReader::episodes(reply);
            // The list starts at the episode itself; a server that ignores the start gives
            // no next one rather than a wrong one.
            if (list.size() >= 2 && list.first().id == episodeId)
                next = list.at(1);
        }
        done(outcome, next);
    });
}

// The request's context is the application, so it completes even when the asker is destroyed.
// taken still runs on success, while done is called only if the asker still exists. outcomeOf is
// used, so a 401 reads as Refused here.
void MediaServerApi::sendMark(const HttpRequest &request, QObject *context, Handler<bool> done,
                              std::function<void()> taken)
{
    const QPointer<QObject> asker(context);
    HttpClient::send(request, QCoreApplication::instance(),
                     [asker, done, taken](const HttpResult &r) {
        const Outcome outcome = outcomeOf(r);
        if (outcome.ok() && taken)
            taken();
        if (done && asker)
            done(outcome, outcome.ok());
    });
}

QString MediaServerApi::imageUrl(const QString &itemId, Image image, const QString &tag, int maxWidth) const
{
    // Only Primary and Backdrop images exist here, and any other Image value asks for a backdrop.
    QUrl url = address(u"/Items/"_s + segment(itemId) + (image == Image::Primary ? u"/Images/Primary"_s : u"/Images/Backdrop"_s));
    HttpRequest r(QByteArrayLiteral("GET"), url);
    // The tag and width go in as query members and are fully encoded in the returned text.
    r.withQuery(u"tag"_s, tag).withQuery(u"maxWidth"_s, QString::number(maxWidth));
    return r.address().toString(QUrl::FullyEncoded);
}

QString MediaServerApi::streamUrl(const QString &id) const
{
    // "?static=true" is appended to the encoded text, which is correct only because address()
    // yields a URL without a query.
    return address(u"/Videos/"_s + segment(id) + u"/stream"_s).toString(QUrl::FullyEncoded) + u"?static=true"_s;
}

QString MediaServerApi::subtitleUrl(const QString &itemId, const QString &mediaSourceId, int index,
                                    const QString &codec) const
{
    // Both ids and the codec are percent-encoded, and the codec also serves as the file extension.
    return address(u"/Videos/"_s + segment(itemId) + u'/' + segment(mediaSourceId) + u"/Subtitles/"_s
                   + QString::number(index) + u"/Stream."_s + segment(codec))
        .toString(QUrl::FullyEncoded);
}

HttpRequest MediaServerApi::segmentsRequest(const QString &itemId) const
{
    // The Jellyfin dialect has a segment endpoint; other dialects answer from the item's detail
    // reply, whose chapters carry the markers.
    if (m_dialect == MediaServerDialect::Jellyfin)
        return browse("GET", u"/MediaSegments/"_s + segment(itemId));
    return detailsRequest(itemId);
}

HttpCall MediaServerApi::segments(const QString &itemId, QObject *context,
                                  Handler<QList<MediaSegments::Segment>> done) const
{
    // The reader is chosen by the same dialect test as the request, so each reply shape meets its
    // reader.
    const bool list = m_dialect == MediaServerDialect::Jellyfin;
    return send(segmentsRequest(itemId), context, [list, done](const Outcome &outcome, const QJsonObject &reply) {
        if (!outcome.ok()) {
            done(outcome, {});
            return;
        }
        done(outcome, list ? MediaSegments::fromSegmentList(reply) : MediaSegments::fromChapters(reply));
    });
}

HttpCall MediaServerApi::trickplay(const QString &itemId, const QString &mediaSourceId, QObject *context,
                                   Handler<std::optional<Trickplay::Info>> done) const
{
    return send(detailsRequest(itemId), context,
                [itemId, mediaSourceId, done](const Outcome &outcome, const QJsonObject &reply) {
        // Reads trickplay data from the detail reply for the given media source and item; on
        // failure the handler gets nothing.
        done(outcome, outcome.ok() ? Trickplay::fromItem(reply, mediaSourceId, itemId) : std::nullopt);
    });
}

QString MediaServerApi::trickplayTileUrl(const QString &itemId, const QString &mediaSourceId, int width,
                                         int index) const
{
    HttpRequest r(QByteArrayLiteral("GET"),
                  address(u"/Videos/"_s + segment(itemId) + u"/Trickplay/"_s + QString::number(width) + u'/'
                          + QString::number(index) + u".jpg"_s));
    // mediaSourceId is added only when present, and otherwise the server chooses.
    if (!mediaSourceId.isEmpty())
        r.withQuery(u"mediaSourceId"_s, mediaSourceId);
    return r.address().toString(QUrl::FullyEncoded);
}

HttpRequest MediaServerApi::bifRequest(const QString &itemId, int width) const
{
    HttpRequest request = browse("GET", u"/Videos/"_s + segment(itemId) + u"/index.bif"_s);
    // The BIF archive is binary and can be large, so this sets its own limit after the one from
    // browse().
    request.withQuery(u"Width"_s, QString::number(width)).withMaxBody(maxBifBytes);
    return request;
}

HttpCall MediaServerApi::bif(const QString &itemId, int width, QObject *context,
                             Handler<std::shared_ptr<Trickplay::BifArchive>> done) const
{
    MediaServerApi api = *this;
    // The reply is binary, so it bypasses deliverObject; a body that does not read as an archive
    // fails as BadReply, even though the status was good.
    return HttpClient::send(bifRequest(itemId, width), context, [api, done](const HttpResult &r) {
        Outcome outcome = api.sessionOutcomeOf(r);
        outcome.status = r.status;
        if (!outcome.ok()) {
            done(outcome, nullptr);
            return;
        }
        auto archive = Trickplay::BifArchive::read(r.body);
        if (!archive) {
            done(failed(Failure::BadReply, r.status), nullptr);
            return;
        }
        done(outcome, std::make_shared<Trickplay::BifArchive>(std::move(*archive)));
    });
}
