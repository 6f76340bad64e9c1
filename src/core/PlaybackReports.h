#pragma once

#include "core/MediaItemReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the media-server player sends to a server and reads back: the device profile of the
// playback-information request, the bodies of the start, progress and stop reports, and the
// reading of the playback-information reply. Bodies are JSON text with their members in the
// order the servers' own clients send them (QJsonObject would sort them). Pure functions, any
// thread.
namespace PlaybackReports {

// What the player can play directly: the "DeviceProfile" object.
QByteArray deviceProfile();
// {"DeviceProfile": <deviceProfile()>}
QByteArray playbackInfoBody();

enum class Kind { Start, Progress, Stop };

// One report: the item playing, the play session and the last position seen, in ms.
// "MediaSourceId" carries the item id; "IsPaused" is false and "PlaybackRate" 1 always.
struct Report {
    QString itemId;
    QString playSessionId;
    qint64 positionMs = 0;
};
QByteArray body(Kind kind, const Report &report);

// A new play session id: a time-based UUID without its dashes, 32 hex digits.
QString newPlaySessionId();

// The playback-information reply: the first media source (its id and external subtitle
// streams), the server's play session id when the reply carries one as text, and the saved
// position only when the reply has a "UserData" with "PlaybackPositionTicks" (neither server
// sends it today).
struct PlaybackInfo {
    std::optional<MediaItemReader::MediaSource> source;
    std::optional<QString> playSessionId;
    std::optional<qint64> positionTicks;
};
PlaybackInfo readPlaybackInfo(const QJsonObject &reply);

} // namespace PlaybackReports
