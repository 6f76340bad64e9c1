#pragma once

#include "models/NetworkFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The two ways of speaking to a media server. "Emby" sources use the "/emby" prefix, the
// "X-Emby-Authorization" text with the scheme word "Emby" and the "X-Emby-Token" header, and
// user ids in the path. "Jellyfin" sources (10.9 and later) use no prefix, one
// "Authorization: MediaBrowser ..." header carrying the token, and user ids as a query member:
// current Jellyfin servers refuse the Emby forms.
enum class MediaServerDialect { Emby, Jellyfin };

namespace MediaServerDialects {

// The dialect of a source by its protocol; anything but "Jellyfin" speaks Emby.
MediaServerDialect of(const NetworkFolder &source);
MediaServerDialect ofProtocol(const QString &protocol);

using QueryMembers = QList<std::pair<QString, QString>>;

// The routes of the user's own data. In a path "{u}" stands for the user id and "{id}" for an
// item id (both encoded as path segments).
enum class UserRoute { Views, Items, Resume, Item, FavoriteItem, PlayedItem };

// Every difference between the dialects, in one place: paths, headers and query members. The
// rest of a request (its other query members, the bodies, the replies) is the same in both.
struct Forms {
    // Put before every path.
    QString pathPrefix;
    // The paths of the user's routes, by UserRoute.
    QList<QString> userRoutes;
    // Where the user goes on those routes: in the path ("{u}"), or as the query member
    // userQueryName.
    bool userInQuery = false;
    // The name of the user id's query member (routes that always take it as one too).
    QString userQueryName;
    // The name of the views' member that leaves out external content.
    QString includeExternalContentName;
    // Whether the "Fields" lists go as written, or with only the names the server declares as
    // item fields (isItemField).
    bool allFields = true;

    // The header of the authorization text, its scheme word, and what the stored text holds
    // besides the client: the user id (Emby), the token (Jellyfin, which reads nothing else).
    QByteArray authorizationHeader;
    QString scheme;
    bool userIdInAuthorization = false;
    bool tokenInAuthorization = false;
    // Whether the server URL-decodes the values of its authorization header (they go encoded).
    bool encodesAuthorizationValues = false;
    // The header that carries the token apart on browsing requests ("": none).
    QByteArray tokenHeaderName;
    // The comma-free header that carries the token alone, its value with "%1" for the token.
    QByteArray streamTokenHeader;
    QString streamTokenValue;

    // Members only this dialect's requests carry, at their place in the query.
    QueryMembers resumeExtra;
    QueryMembers seasonsExtra;
    QueryMembers searchExtra;
    QueryMembers playbackInfoExtra;
    // The start and progress reports' (the stop report takes none).
    QueryMembers reportExtra;
};

// The table of the dialects.
const Forms &forms(MediaServerDialect dialect);

// Whether a name of a "Fields" list is an item field of a Jellyfin server. What the longer
// Emby lists add (BasicSyncInfo, Container, ProductionYear, Status, EndDate, Prefix,
// RunTimeTicks, CommunityRating) are not fields there: Jellyfin returns those members with
// every item anyway.
bool isItemField(QStringView name);

// What identifies this program to a server; sent at sign-in and kept in the stored text.
struct ClientInfo {
    QString deviceId;
    QString version;
};

// The header that carries the authorization text: "X-Emby-Authorization" or "Authorization".
QByteArray authorizationHeader(MediaServerDialect dialect);
// Put before every path: "/emby" or nothing.
QString pathPrefix(MediaServerDialect dialect);

// The authorization text of the sign-in request:
// Emby: Emby Client="Tarvix", Device="Win", DeviceId="<id>", Version="<v>"
// Jellyfin: MediaBrowser Client="Tarvix", Device="Win", DeviceId="<id>", Version="<v>"
QByteArray signInAuthorization(MediaServerDialect dialect, const ClientInfo &client);

// The text stored with the source and sent with every later request:
// Emby: Emby UserId="<uid>", Client="Tarvix", Device="Win", DeviceId="<id>", Version="<v>"
// (the token goes apart, as X-Emby-Token);
// Jellyfin: MediaBrowser Client="Tarvix", Device="Win", DeviceId="<id>", Version="<v>",
// Token="<token>".
QString storedAuthorization(MediaServerDialect dialect, const ClientInfo &client, const QString &userId,
                            const QString &token);

// A header that carries the token alone, free of commas (for the media engine):
// X-Emby-Token: <token>, or Authorization: MediaBrowser Token="<token>".
std::pair<QByteArray, QByteArray> tokenHeader(MediaServerDialect dialect, const QString &token);

} // namespace MediaServerDialects
