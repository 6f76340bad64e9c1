#pragma once

#include <QByteArray>
#include <QString>


// What the media-server player sends to a server: the device profile of the
// playback-information request and the bodies of the start, progress and stop reports (the
// reply is read by MediaItemReader::playbackInfo). Bodies are JSON text with their members in the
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

} // namespace PlaybackReports
