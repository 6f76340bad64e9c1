#pragma once

#include "core/MediaServerApi.h"
#include "core/PlaybackReportQueue.h"
#include "media_server/Screens.h"
#include "media_server/ServerPlayerExtras.h"
#include "player/VideoPlayerPage.h"

#include <memory>

class NextUpCard;
class QTimer;

// The video player of Emby and Jellyfin items: asks the server how to play each item (sending
// what the player can play directly), plays its direct stream with the token in a header,
// shows its first external subtitle, and reports the start, the progress every ten seconds and
// the stop of each item to the server, so that the server's own clients show the same resume
// points. Plays on through the season's episodes; closes after the last.
//
// A stop report goes for every item that was reported started, whatever road leaves it:
// another entry, the end of the list, Back or the title bar, the window closed (the report is
// then awaited briefly before the program ends). Failed reports change nothing, but for a
// session the server ended.
//
// The spinner shows while the playback information is asked for, while the stream opens,
// while a seek is under way and whenever the engine waits for data. A stream that cannot be
// played says why in place of the picture (the playback information's failure, or that the
// video cannot be played); Back leaves. A session the server ended (on any of its requests)
// goes to ServerSession with the playback paused; once the user has signed in again the item
// opens again where it was.
class ServerVideoPlayerPage final : public VideoPlayerPage {
    Q_OBJECT
public:
    static constexpr int progressIntervalMs = 10000;
    // The longest the program waits at its end for reports on their way.
    static constexpr int quitFlushMs = PlaybackReportQueue::quitWaitMs;

    // reports: where the reports go (the application's); intervalMs: the pace of the progress
    // reports (tests may shorten it).
    ServerVideoPlayerPage(const ServerPlayback &playback, PlaybackReportQueue *reports,
                          int intervalMs = progressIntervalMs, QWidget *parent = nullptr);
    ~ServerVideoPlayerPage() override;

    // The playback information of the item handed over, asked for before the player is built.
    struct InfoAhead;

    // Screen state, for tests.
    QString playSessionId() const { return m_playSessionId; }
    qint64 lastPositionMs() const { return m_lastPositionMs; }
    const Item &playingItem() const { return currentItem(); }

    // The skip button and the seek picture.
    ServerPlayerExtras *extras() const { return m_extras; }

    // Title of an entry of the list as the player shows it: the name, or for an episode
    // "<series> <season>: <number> <name>".
    static QString titleOf(const Item &item, int index);

    // The countdown to the next episode: shown over the last countdownMs of an episode (of at
    // least twice that length) when the server has a next one. Select plays it at once in this
    // player; Back hides the card, the episode plays to its end and the player then leaves; at
    // the end the next one plays.
    static constexpr int countdownMs = 10000;
    NextUpCard *nextUpCard() const { return m_nextCard; }
    const std::optional<Item> &nextEpisode() const { return m_next; }

protected:
    void _initAll() override;
    QString overlayTitle() const override;
    QString unplayableText() const override;
    // Asks the server how to play the item: nothing is opened without its word.
    void resolve(Resolved done) override;
    void onOpened() override;
    void onLeavingItem(bool finished) override;
    void onEnding() override;
    void renderTime() override;
    void onCompleted() override;
    void layoutLayers(const QRect &area) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    ServerVideoPlayerPage(std::unique_ptr<InfoAhead> ahead, const ServerPlayback &playback,
                          PlaybackReportQueue *reports, int intervalMs, QWidget *parent);
    // Asks the server how to play the first item and opens it.
    void startPlayback();
    // The server ended the session: sign in again, then open the item again where it was.
    void sessionEnded();
    void reopen();
    // Opens the current item at startMs, the start report telling that position.
    void openAt(std::optional<qint64> startMs);
    // Sends the stop of the entry playing, if it was reported started; finished: it played to
    // its end.
    void leaveCurrent(bool finished);
    void _updateStartPlay();
    void _updateProgress();
    void _updateStoped();
    void sendReport(PlaybackReports::Kind kind);
    // Whether the server offers segments and thumbnails, by its version.
    ServerPlayerExtras::Offers extrasOffered();
    // Skipped credits: to the countdown to the next episode when there is one, else the end.
    void skipToEnd();
    // The next episode: asked of the server as an episode opens, announced by the card.
    void askNextEpisode();
    void followCountdown(qint64 positionMs);
    bool countingDown() const;
    void playNextEpisode();

    MediaServerApi m_api;
    // The first resolve takes its answer.
    std::unique_ptr<InfoAhead> m_ahead;
    QPointer<PlaybackReportQueue> m_reports;
    std::function<void(const PlaybackResult &)> m_played;
    // The title handed over, until the item changes.
    std::optional<QString> m_title;
    std::optional<qint64> m_startMs;
    QString m_localSessionId;
    QString m_playSessionId;
    qint64 m_lastPositionMs = 0;
    // Where the current item was meant to start (none: its beginning).
    std::optional<double> m_itemStart;
    // An ended session went to ServerSession and no new sign-in came yet.
    bool m_sessionEnded = false;
    // A start report went for the current item and no stop yet.
    bool m_reported = false;
    bool m_closed = false;
    QTimer *m_progress;
    ServerPlayerExtras *m_extras = nullptr;
    NextUpCard *m_nextCard;
    std::optional<Item> m_next;
    // Back hid the card: no next episode after this one.
    bool m_nextDismissed = false;
    bool m_selectDown = false;
};
