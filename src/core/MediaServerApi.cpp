#include "core/MediaServerApi.h"

#include "core/SourceSecrets.h"
#include "tool/HttpClient.h"
#include "tool/HttpResult.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

const QString gridFields = u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,Status,EndDate,Prefix"_s;
const QString imageTypes = u"Primary,Backdrop,Thumb"_s;

QString reasonOf(MediaServerApi::Failure failure, int status)
{
    using F = MediaServerApi::Failure;
    switch (failure) {
    case F::None:
    case F::Cancelled: return {};
    case F::Refused: return QCoreApplication::translate("MediaServerApi", "The server refused the login (HTTP %1)").arg(status);
    case F::Unreachable: return QCoreApplication::translate("MediaServerApi", "The server cannot be reached");
    case F::TimedOut: return QCoreApplication::translate("MediaServerApi", "The server did not answer in time");
    case F::Status: return QCoreApplication::translate("MediaServerApi", "The server answered HTTP %1").arg(status);
    case F::BadReply: return QCoreApplication::translate("MediaServerApi", "The server's reply cannot be read");
    }
    return {};
}

MediaServerApi::Outcome failed(MediaServerApi::Failure failure, int status)
{
    return {failure, status, reasonOf(failure, status)};
}

} // namespace

MediaServerApi::Sort MediaServerApi::sortOf(const QString &value)
{
    if (value == u"2"_s)
        return {u"DateCreated,SortName"_s, u"Descending"_s};
    if (value == u"3"_s)
        return {u"ProductionYear,PremiereDate,SortName"_s, u"Descending"_s};
    return {u"SortName"_s, u"Ascending"_s};
}

MediaServerApi::MediaServerApi(NetworkFolder source)
    : m_source(std::move(source))
    , m_dialect(MediaServerDialects::of(m_source))
{
}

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

HttpCall MediaServerApi::signIn(const NetworkFolder &form, const MediaServerDialects::ClientInfo &client,
                                QObject *context, Handler<NetworkFolder> done)
{
    return sendForObject(signInRequest(form, client), context,
                         [form, client, done](const Outcome &outcome, const QJsonObject &reply) {
        if (!outcome.ok()) {
            done(outcome, {});
            return;
        }
        const QJsonValue token = reply.value("AccessToken"_L1);
        const QJsonValue userId = reply.value("User"_L1).toObject().value("Id"_L1);
        if (!token.isString() || token.toString().isEmpty() || !userId.isString() || userId.toString().isEmpty()) {
            done(failed(Failure::BadReply, outcome.status), {});
            return;
        }
        // Browsing needs the token alone: the password is not kept.
        NetworkFolder record = SourceSecrets::signedIn(form);
        record.userID = userId.toString();
        record.token = token.toString();
        record.auth = MediaServerDialects::storedAuthorization(MediaServerDialects::of(form), client,
                                                               *record.userID, *record.token);
        done(outcome, record);
    });
}

HttpCall MediaServerApi::sendForObject(const HttpRequest &request, QObject *context, Handler<QJsonObject> done)
{
    return HttpClient::send(request, context, [done](const HttpResult &r) {
        Outcome outcome = outcomeOf(r);
        outcome.status = r.status;
        if (!outcome.ok()) {
            done(outcome, {});
            return;
        }
        const auto json = r.json();
        if (!json || !json->isObject()) {
            done(failed(Failure::BadReply, r.status), {});
            return;
        }
        done(outcome, json->object());
    });
}

QList<HttpRequest::Header> MediaServerApi::headers() const
{
    QList<HttpRequest::Header> list{
        {MediaServerDialects::authorizationHeader(m_dialect), m_source.auth.value_or(QString()).toUtf8()}};
    if (m_dialect == MediaServerDialect::Emby)
        list.append({"X-Emby-Token", m_source.token.value_or(QString()).toUtf8()});
    return list;
}

QUrl MediaServerApi::address(const QString &path) const
{
    return QUrl(m_source.networkAddress.value_or(QString()) + MediaServerDialects::pathPrefix(m_dialect) + path);
}

HttpRequest MediaServerApi::browse(const QByteArray &method, const QString &path) const
{
    HttpRequest request(method, address(path));
    for (const auto &[name, value] : headers())
        request.withHeader(name, value);
    request.withTimeouts(timeoutMs, timeoutMs).withDeadline(deadlineMs).withMaxBody(maxReplyBytes);
    return request;
}

std::pair<QString, QString> MediaServerApi::userQuery() const
{
    return {m_dialect == MediaServerDialect::Emby ? u"UserId"_s : u"userId"_s, m_source.userID.value_or(QString())};
}

HttpRequest MediaServerApi::userRoute(const QString &embyPath, const QString &jellyfinPath) const
{
    if (m_dialect == MediaServerDialect::Emby)
        return browse("GET", u"/Users/"_s + segment(m_source.userID.value_or(QString())) + embyPath);
    HttpRequest request = browse("GET", jellyfinPath);
    const auto [name, value] = userQuery();
    request.withQuery(name, value);
    return request;
}

HttpRequest MediaServerApi::viewsRequest() const
{
    HttpRequest request = userRoute(u"/Views"_s, u"/UserViews"_s);
    request.withQuery(m_dialect == MediaServerDialect::Emby ? u"IncludeExternalContent"_s : u"includeExternalContent"_s,
                      u"false"_s);
    return request;
}

HttpRequest MediaServerApi::tabRequest(const Item &tab, int page, const QString &sort) const
{
    const QString type = tab.type.value_or(QString());
    if (type == u"resume"_s) {
        HttpRequest request = userRoute(u"/Items/Resume"_s, u"/UserItems/Resume"_s);
        request.withQuery(u"Fields"_s, u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear"_s)
            .withQuery(u"Recursive"_s, u"true"_s)
            .withQuery(u"MediaTypes"_s, u"Video"_s)
            .withQuery(u"Limit"_s, QString::number(resumeLimit))
            .withQuery(u"ImageTypeLimit"_s, u"1"_s)
            .withQuery(u"EnableImageTypes"_s, imageTypes);
        return request;
    }
    HttpRequest request = userRoute(u"/Items"_s, u"/Items"_s);
    if (type == u"favorite"_s) {
        request.withQuery(u"SortOrder"_s, u"Ascending"_s)
            .withQuery(u"Filters"_s, u"IsFavorite"_s)
            .withQuery(u"Recursive"_s, u"true"_s)
            .withQuery(u"Fields"_s, u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ProductionYear,Status,EndDate"_s)
            .withQuery(u"CollapseBoxSetItems"_s, u"false"_s)
            .withQuery(u"IncludeItemTypes"_s, u"Movie,Series"_s)
            .withQuery(u"SortBy"_s, u"SortName"_s);
        return request;
    }
    const Sort order = sortOf(sort);
    request.withQuery(u"Fields"_s, gridFields)
        .withQuery(u"EnableImageTypes"_s, imageTypes)
        .withQuery(u"ImageTypeLimit"_s, u"1"_s)
        .withQuery(u"StartIndex"_s, QString::number(qint64(std::max(page, 1) - 1) * pageSize))
        .withQuery(u"Limit"_s, QString::number(pageSize))
        .withQuery(u"ParentId"_s, tab.id.value_or(QString()))
        .withQuery(u"SortBy"_s, order.sortBy)
        .withQuery(u"SortOrder"_s, order.sortOrder)
        .withQuery(u"IncludeItemTypes"_s, type == u"tvshows"_s ? u"Series"_s : u"Movie"_s)
        .withQuery(u"Recursive"_s, u"true"_s);
    return request;
}

HttpRequest MediaServerApi::detailsRequest(const QString &itemId) const
{
    return userRoute(u"/Items/"_s + segment(itemId), u"/Items/"_s + segment(itemId));
}

HttpRequest MediaServerApi::favoriteRequest(const QString &itemId, bool mark) const
{
    HttpRequest request = userRoute(u"/FavoriteItems/"_s + segment(itemId), u"/UserFavoriteItems/"_s + segment(itemId));
    request.method = mark ? "POST" : "DELETE";
    return request;
}

HttpRequest MediaServerApi::seasonsRequest(const QString &seriesId) const
{
    HttpRequest request = browse("GET", u"/Shows/"_s + segment(seriesId) + u"/Seasons"_s);
    const auto [name, value] = userQuery();
    request.withQuery(name, value)
        .withQuery(u"Fields"_s, u"BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,ChildCount,ProductionYear,Status,EndDate"_s)
        .withQuery(u"EnableTotalRecordCount"_s, u"false"_s);
    return request;
}

HttpRequest MediaServerApi::episodesRequest(const QString &seriesId, const QString &seasonId) const
{
    HttpRequest request = browse("GET", u"/Shows/"_s + segment(seriesId) + u"/Episodes"_s);
    const auto [name, value] = userQuery();
    request.withQuery(name, value)
        .withQuery(u"SeasonId"_s, seasonId)
        .withQuery(u"Fields"_s, u"CanDelete,People,PrimaryImageAspectRatio,DateCreated,Genres,MediaStreams,MediaSources,Path,ParentId,Overview"_s)
        .withQuery(u"ImageTypeLimit"_s, u"1"_s);
    return request;
}

HttpRequest MediaServerApi::resumeEpisodesRequest(const QString &seriesId, const QString &seasonId) const
{
    HttpRequest request = browse("GET", u"/Shows/"_s + segment(seriesId) + u"/Episodes"_s);
    const auto [name, value] = userQuery();
    request.withQuery(u"EnableImageTypes"_s, imageTypes)
        .withQuery(u"Fields"_s, u"BasicSyncInfo,RunTimeTicks,CommunityRating,ProductionYear,EndDate,Container"_s)
        .withQuery(u"SeasonId"_s, seasonId)
        .withQuery(name, value);
    return request;
}

HttpRequest MediaServerApi::searchRequest(const QString &term) const
{
    HttpRequest request = userRoute(u"/Items"_s, u"/Items"_s);
    request.withQuery(u"SearchTerm"_s, term)
        .withQuery(u"Fields"_s, gridFields)
        .withQuery(u"EnableImageTypes"_s, imageTypes)
        .withQuery(u"ImageTypeLimit"_s, u"1"_s)
        .withQuery(u"SortBy"_s, u"SortName"_s)
        .withQuery(u"SortOrder"_s, u"Ascending"_s)
        .withQuery(u"Recursive"_s, u"true"_s)
        .withQuery(u"GroupProgramsBySeries"_s, u"true"_s)
        .withQuery(u"IncludeItemTypes"_s, u"Movie,Series"_s);
    return request;
}

HttpRequest MediaServerApi::playbackInfoRequest(const QString &itemId) const
{
    HttpRequest request = browse("POST", u"/Items/"_s + segment(itemId) + u"/PlaybackInfo"_s);
    if (m_dialect == MediaServerDialect::Emby)
        request.withQuery(u"AutoOpenLiveStream"_s, u"false"_s).withQuery(u"IsPlayback"_s, u"false"_s);
    const auto [name, value] = userQuery();
    request.withQuery(name, value).withBody(PlaybackReports::playbackInfoBody(), "application/json");
    return request;
}

HttpRequest MediaServerApi::reportRequest(PlaybackReports::Kind kind, const PlaybackReports::Report &report) const
{
    using K = PlaybackReports::Kind;
    const QString path = kind == K::Start ? u"/Sessions/Playing"_s
        : kind == K::Progress             ? u"/Sessions/Playing/Progress"_s
                                          : u"/Sessions/Playing/Stopped"_s;
    HttpRequest request = browse("POST", path);
    // Emby's own clients ask for JSON on the first two; Jellyfin takes no query here.
    if (m_dialect == MediaServerDialect::Emby && kind != K::Stop)
        request.withQuery(u"reqformat"_s, u"json"_s);
    request.withBody(PlaybackReports::body(kind, report), "application/json");
    return request;
}

HttpCall MediaServerApi::playbackInfo(const QString &itemId, QObject *context,
                                      Handler<MediaItemReader::PlaybackInfo> done) const
{
    return sendForObject(playbackInfoRequest(itemId), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::playbackInfo(reply) : MediaItemReader::PlaybackInfo());
    });
}

HttpCall MediaServerApi::report(PlaybackReports::Kind kind, const PlaybackReports::Report &report, QObject *context,
                                Handler<bool> done) const
{
    return HttpClient::send(reportRequest(kind, report), context, [done](const HttpResult &r) {
        if (done)
            done(outcomeOf(r), r.ok());
    });
}

HttpCall MediaServerApi::tabs(QObject *context, Handler<QList<Item>> done) const
{
    return sendForObject(viewsRequest(), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::homeTabs(reply) : QList<Item>());
    });
}

HttpCall MediaServerApi::tabPage(const Item &tab, int page, const QString &sort, QObject *context,
                                 Handler<MediaItemReader::Page> done) const
{
    const bool resume = tab.type == u"resume"_s;
    return sendForObject(tabRequest(tab, page, sort), context,
                         [resume, done](const Outcome &outcome, const QJsonObject &reply) {
        if (!outcome.ok())
            done(outcome, {});
        else
            done(outcome, resume ? MediaItemReader::resumeList(reply) : MediaItemReader::gridPage(reply));
    });
}

HttpCall MediaServerApi::search(const QString &term, QObject *context, Handler<MediaItemReader::Page> done) const
{
    return sendForObject(searchRequest(term), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::searchResults(reply) : MediaItemReader::Page());
    });
}

void MediaServerApi::completeDetails(const QJsonObject &reply, Item &item) const
{
    MediaItemReader::readDetails(reply, item);
    const QString itemId = item.id.value_or(QString());
    const auto source = MediaItemReader::firstMediaSource(reply);
    const QString sourceId = source ? source->id : QString();
    item.url = streamUrl(sourceId.isEmpty() ? itemId : sourceId);
    item.subtitles.clear();
    if (!source)
        return;
    for (const auto &s : source->externalSubtitles)
        item.subtitles.append({s.displayTitle, subtitleUrl(itemId, sourceId, s.index, s.codec)});
}

HttpCall MediaServerApi::details(const Item &item, QObject *context, Handler<Details> done) const
{
    MediaServerApi api = *this;
    return sendForObject(detailsRequest(item.id.value_or(QString())), context,
                         [api, item, done](const Outcome &outcome, const QJsonObject &reply) {
        Details details{item, false, 0};
        if (outcome.ok()) {
            api.completeDetails(reply, details.item);
            details.favorite = MediaItemReader::isFavorite(reply);
            details.resumeTicks = details.item.playbackPositionTicks;
        }
        done(outcome, details);
    });
}

HttpCall MediaServerApi::seasons(const QString &seriesId, QObject *context, Handler<QList<Season>> done) const
{
    return sendForObject(seasonsRequest(seriesId), context, [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::seasons(reply) : QList<Season>());
    });
}

HttpCall MediaServerApi::episodes(const QString &seriesId, const QString &seasonId, QObject *context,
                                  Handler<QList<Item>> done) const
{
    return sendForObject(episodesRequest(seriesId, seasonId), context,
                         [done](const Outcome &outcome, const QJsonObject &reply) {
        done(outcome, outcome.ok() ? MediaItemReader::episodes(reply) : QList<Item>());
    });
}

void MediaServerApi::setFavorite(const QString &itemId, bool mark) const
{
    HttpClient::send(favoriteRequest(itemId, mark), QCoreApplication::instance(), [](const HttpResult &) {});
}

QString MediaServerApi::imageUrl(const QString &itemId, Image image, const QString &tag, int maxWidth) const
{
    QUrl url = address(u"/Items/"_s + segment(itemId) + (image == Image::Primary ? u"/Images/Primary"_s : u"/Images/Backdrop"_s));
    HttpRequest r(QByteArrayLiteral("GET"), url);
    r.withQuery(u"tag"_s, tag).withQuery(u"maxWidth"_s, QString::number(maxWidth));
    return r.address().toString(QUrl::FullyEncoded);
}

QString MediaServerApi::streamUrl(const QString &id) const
{
    return address(u"/Videos/"_s + segment(id) + u"/stream"_s).toString(QUrl::FullyEncoded) + u"?static=true"_s;
}

QString MediaServerApi::subtitleUrl(const QString &itemId, const QString &mediaSourceId, int index,
                                    const QString &codec) const
{
    return address(u"/Videos/"_s + segment(itemId) + u'/' + segment(mediaSourceId) + u"/Subtitles/"_s
                   + QString::number(index) + u"/Stream."_s + segment(codec))
        .toString(QUrl::FullyEncoded);
}
