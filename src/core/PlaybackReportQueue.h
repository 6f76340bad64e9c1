#pragma once

#include "core/MediaServerApi.h"
#include "core/PlaybackReports.h"
#include "tool/HttpCall.h"

#include <QList>
#include <QObject>

// The playback reports of the media-server players on their way. Reports outlive the screen
// that sends them (a stop goes as the player closes), so they belong to this object, which the
// application root makes for the whole run and hands to the players. At the program's end the
// root (and a player that sends its stop then) waits a little for them: flush().
// UI thread only.
class PlaybackReportQueue final : public QObject {
    Q_OBJECT
public:
    // The longest the program waits at its end for reports on their way.
    static constexpr int quitWaitMs = 2000;

    explicit PlaybackReportQueue(QObject *parent = nullptr);

    // Sends a report of api's source; done (if any) gets the outcome, even when the screen
    // that sent it is gone.
    void send(const MediaServerApi &api, PlaybackReports::Kind kind, const PlaybackReports::Report &report,
              MediaServerApi::Handler<bool> done = {});
    // Whether a report sent is still on its way.
    bool busy();
    // Waits (running the event loop) until the reports sent so far have ended, at most ms.
    void flush(int ms);

private:
    QList<HttpCall> m_calls;
};
