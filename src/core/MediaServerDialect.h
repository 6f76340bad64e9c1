#pragma once

#include "models/NetworkFolder.h"

#include <QByteArray>
#include <QString>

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
