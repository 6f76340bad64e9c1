#include "core/MediaServerDialect.h"

#include <QUrl>

namespace MediaServerDialects {

namespace {

// Jellyfin URL-decodes each value of its header, so a value holding "%", "+", "," or a quote
// must be encoded; the usual values (a UUID, a dotted version, hex) are left as they are.
QString value(MediaServerDialect dialect, const QString &text)
{
    if (dialect == MediaServerDialect::Emby)
        return text;
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " :;/=@"));
}

QString scheme(MediaServerDialect dialect)
{
    return dialect == MediaServerDialect::Emby ? QStringLiteral("Emby") : QStringLiteral("MediaBrowser");
}

QString clientPart(MediaServerDialect dialect, const ClientInfo &client)
{
    return QStringLiteral("Client=\"Tarvix\", Device=\"Win\", DeviceId=\"%1\", Version=\"%2\"")
        .arg(value(dialect, client.deviceId), value(dialect, client.version));
}

} // namespace

MediaServerDialect ofProtocol(const QString &protocol)
{
    return protocol == NetworkFolder::jellyfin ? MediaServerDialect::Jellyfin : MediaServerDialect::Emby;
}

MediaServerDialect of(const NetworkFolder &source)
{
    return ofProtocol(source.protocol.value_or(QString()));
}

QByteArray authorizationHeader(MediaServerDialect dialect)
{
    return dialect == MediaServerDialect::Emby ? QByteArrayLiteral("X-Emby-Authorization")
                                               : QByteArrayLiteral("Authorization");
}

QString pathPrefix(MediaServerDialect dialect)
{
    return dialect == MediaServerDialect::Emby ? QStringLiteral("/emby") : QString();
}

QByteArray signInAuthorization(MediaServerDialect dialect, const ClientInfo &client)
{
    return (scheme(dialect) + u' ' + clientPart(dialect, client)).toUtf8();
}

QString storedAuthorization(MediaServerDialect dialect, const ClientInfo &client, const QString &userId,
                            const QString &token)
{
    if (dialect == MediaServerDialect::Emby)
        return QStringLiteral("Emby UserId=\"%1\", ").arg(userId) + clientPart(dialect, client);
    return scheme(dialect) + u' ' + clientPart(dialect, client)
        + QStringLiteral(", Token=\"%1\"").arg(value(dialect, token));
}

std::pair<QByteArray, QByteArray> tokenHeader(MediaServerDialect dialect, const QString &token)
{
    if (dialect == MediaServerDialect::Emby)
        return {"X-Emby-Token", token.toUtf8()};
    return {"Authorization", "MediaBrowser Token=\"" + QUrl::toPercentEncoding(token) + '"'};
}

} // namespace MediaServerDialects
