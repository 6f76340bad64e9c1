/*
 * Holds one table of per-dialect forms, indexed by the enum's integer value, and builds the
 * authorization header texts from it. Every public function reaches the table through forms().
 * value() percent-encodes a header value only for dialects that ask for it. clientPart() builds
 * the client, device, device id and version section that both the sign-in text and the stored text
 * share. storedAuthorization() adds the user id before that section or the token after it,
 * according to the dialect's flags. tokenHeader() builds a single header name and value pair that
 * carries only the token.
 */
#include "core/MediaServerDialect.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace MediaServerDialects {

namespace {

// Indexed by MediaServerDialect.
const Forms table[] = {
    {
        .pathPrefix = u"/emby"_s,
        .userRoutes = {u"/Users/{u}/Views"_s, u"/Users/{u}/Items"_s, u"/Users/{u}/Items/Resume"_s,
                       u"/Users/{u}/Items/{id}"_s, u"/Users/{u}/FavoriteItems/{id}"_s,
                       u"/Users/{u}/PlayedItems/{id}"_s},
        .userInQuery = false,
        .userQueryName = u"UserId"_s,
        .includeExternalContentName = u"IncludeExternalContent"_s,
        .allFields = true,
        .authorizationHeader = QByteArrayLiteral("X-Emby-Authorization"),
        .scheme = u"Emby"_s,
        .userIdInAuthorization = true,
        .tokenInAuthorization = false,
        .encodesAuthorizationValues = false,
        .tokenHeaderName = QByteArrayLiteral("X-Emby-Token"),
        .streamTokenHeader = QByteArrayLiteral("X-Emby-Token"),
        .streamTokenValue = u"%1"_s,
        // Jellyfin's resume row is recursive by itself; its seasons never carry a count; its
        // item query has no grouping of TV programmes (which the searched types leave out);
        // Emby's own clients ask for JSON on the start and progress reports.
        .resumeExtra = {{u"Recursive"_s, u"true"_s}},
        .seasonsExtra = {{u"EnableTotalRecordCount"_s, u"false"_s}},
        .searchExtra = {{u"GroupProgramsBySeries"_s, u"true"_s}},
        .playbackInfoExtra = {{u"AutoOpenLiveStream"_s, u"false"_s}, {u"IsPlayback"_s, u"false"_s}},
        .reportExtra = {{u"reqformat"_s, u"json"_s}},
    },
    {
        .pathPrefix = QString(),
        .userRoutes = {u"/UserViews"_s, u"/Items"_s, u"/UserItems/Resume"_s, u"/Items/{id}"_s,
                       u"/UserFavoriteItems/{id}"_s, u"/UserPlayedItems/{id}"_s},
        .userInQuery = true,
        .userQueryName = u"userId"_s,
        .includeExternalContentName = u"includeExternalContent"_s,
        .allFields = false,
        .authorizationHeader = QByteArrayLiteral("Authorization"),
        .scheme = u"MediaBrowser"_s,
        .userIdInAuthorization = false,
        .tokenInAuthorization = true,
        .encodesAuthorizationValues = true,
        .tokenHeaderName = QByteArray(),
        .streamTokenHeader = QByteArrayLiteral("Authorization"),
        .streamTokenValue = u"MediaBrowser Token=\"%1\""_s,
    },
};

// A value of the authorization text. A server that URL-decodes each value needs "%", "+", ","
// and quotes encoded; the usual values (a UUID, a dotted version, hex) stay as they are.
QString value(const Forms &f, const QString &text)
{
    // With the flag off, as in the Emby entry, values go out exactly as given.
    if (!f.encodesAuthorizationValues)
        return text;
    // The second argument lists characters kept as they are, on top of letters, digits and "-._~".
    // Everything else becomes %XX, so "a,b" turns into "a%2Cb". The result is pure ASCII, so
    // fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " :;/=@"));
}

// The client and device words are fixed literals; only the device id and version pass through
// value().
QString clientPart(const Forms &f, const ClientInfo &client)
{
    return QStringLiteral("Client=\"Tarvix\", Device=\"Win\", DeviceId=\"%1\", Version=\"%2\"")
        .arg(value(f, client.deviceId), value(f, client.version));
}

} // namespace

const Forms &forms(MediaServerDialect dialect)
{
    // There is no range check, so the enum's order (Emby 0, Jellyfin 1) must match the table's
    // order.
    return table[int(dialect)];
}

bool isItemField(QStringView name)
{
    // Built once, on the first call. contains() is an exact, case-sensitive match, so "airtime" is
    // not a field.
    static const QStringList fields{
        u"AirTime"_s, u"CanDelete"_s, u"CanDownload"_s, u"ChannelInfo"_s, u"Chapters"_s, u"Trickplay"_s,
        u"ChildCount"_s, u"CumulativeRunTimeTicks"_s, u"CustomRating"_s, u"DateCreated"_s, u"DateLastMediaAdded"_s,
        u"DisplayPreferencesId"_s, u"Etag"_s, u"ExternalUrls"_s, u"Genres"_s, u"ItemCounts"_s, u"MediaSourceCount"_s,
        u"MediaSources"_s, u"OriginalTitle"_s, u"Overview"_s, u"ParentId"_s, u"Path"_s, u"People"_s, u"PlayAccess"_s,
        u"ProductionLocations"_s, u"ProviderIds"_s, u"PrimaryImageAspectRatio"_s, u"RecursiveItemCount"_s,
        u"Settings"_s, u"SeriesStudio"_s, u"SortName"_s, u"SpecialEpisodeNumbers"_s, u"Studios"_s, u"Taglines"_s,
        u"Tags"_s, u"RemoteTrailers"_s, u"MediaStreams"_s, u"SeasonUserData"_s, u"DateLastRefreshed"_s,
        u"DateLastSaved"_s, u"RefreshState"_s, u"ChannelImage"_s, u"EnableMediaSourceDisplay"_s, u"Width"_s,
        u"Height"_s, u"ExtraIds"_s, u"LocalTrailerCount"_s, u"IsHd"_s, u"SpecialFeatureCount"_s};
    return fields.contains(name);
}

MediaServerDialect ofProtocol(const QString &protocol)
{
    // Only an exact match picks Jellyfin; any other text, including an empty one, gives Emby.
    return protocol == NetworkFolder::jellyfin ? MediaServerDialect::Jellyfin : MediaServerDialect::Emby;
}

MediaServerDialect of(const NetworkFolder &source)
{
    // An absent protocol becomes an empty string, and so Emby.
    return ofProtocol(source.protocol.value_or(QString()));
}

QByteArray authorizationHeader(MediaServerDialect dialect)
{
    return forms(dialect).authorizationHeader;
}

QString pathPrefix(MediaServerDialect dialect)
{
    return forms(dialect).pathPrefix;
}

QByteArray signInAuthorization(MediaServerDialect dialect, const ClientInfo &client)
{
    const Forms &f = forms(dialect);
    // The sign-in text carries neither a user id nor a token: only the scheme word and the client
    // section.
    return (f.scheme + u' ' + clientPart(f, client)).toUtf8();
}

QString storedAuthorization(MediaServerDialect dialect, const ClientInfo &client, const QString &userId,
                            const QString &token)
{
    const Forms &f = forms(dialect);
    // The order is scheme, then an optional UserId, then the client section, then an optional
    // Token. For Jellyfin with token "t" the text ends in `Version="<v>", Token="t"`.
    QString text = f.scheme + u' ';
    if (f.userIdInAuthorization)
        text += QStringLiteral("UserId=\"%1\", ").arg(value(f, userId));
    text += clientPart(f, client);
    if (f.tokenInAuthorization)
        text += QStringLiteral(", Token=\"%1\"").arg(value(f, token));
    // It is returned as a QString rather than bytes because it is stored with the source.
    return text;
}

std::pair<QByteArray, QByteArray> tokenHeader(MediaServerDialect dialect, const QString &token)
{
    const Forms &f = forms(dialect);
    // Unlike value(), this uses the default encoding with no kept characters, so ":" and "/" in a
    // token are encoded too.
    const QString text = f.encodesAuthorizationValues ? QString::fromLatin1(QUrl::toPercentEncoding(token)) : token;
    // The token fills the "%1". Emby gives the bare token under X-Emby-Token; Jellyfin wraps it as
    // `MediaBrowser Token="<token>"` under Authorization.
    return {f.streamTokenHeader, f.streamTokenValue.arg(text).toUtf8()};
}

} // namespace MediaServerDialects
