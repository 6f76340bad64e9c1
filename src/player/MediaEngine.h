#pragma once

#include "core/MediaTrack.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;
struct mpv_node;
struct mpv_render_context;
struct mpv_render_param;
class QTimer;
class QTemporaryDir;

// One libmpv player. Every player screen owns exactly one engine (created with the screen,
// deleted with it); engines share no state with each other.
//
// Threading: create, call and delete on the UI thread only. All reports arrive as signals on
// that thread, from the event loop (never from inside a call).
//
// Requests: open() and seek() return a request id (never 0) and later report its outcome with
// that id. Only the latest open is "current": reports that belong to an earlier open (its
// position, playing, completed, error) are dropped by the engine, so a screen can open again
// at any moment without seeing stale reports. The outcome signals still carry the id so a
// screen can match them to what it asked for.
class MediaEngine final : public QObject {
    Q_OBJECT

public:
    using HttpHeaders = QMap<QString, QString>;

    // How the engine outputs. The defaults are the product's; tests and the audio player pass
    // "null" outputs. videoOutput "libmpv" draws through an attached VideoView; without a
    // view the video track is simply not shown.
    //
    // The tuning suits the use: live TV fails fast (a stalled stream ends after 2.5 s so the
    // player can fall over to the next address) and starts the lightest HLS variant up to
    // 5 Mbit/s; files and media servers wait up to 30 s for a slow server and keep a large
    // read-ahead and back-buffer, so that seeking over WebDAV or a server stays smooth.
    enum class Tuning { LiveTv, Files, MediaServer };
    struct Config {
        QString videoOutput = QStringLiteral("libmpv");
        QString audioOutput;   // empty: mpv's platform default
        Tuning tuning = Tuning::Files;
        QString audioFile;     // with audioOutput "pcm": the file the sound is written to
    };

    enum class OpenOutcome { Opened, Failed, Superseded };
    using OpenCallback = std::function<void(OpenOutcome outcome, const QString &error)>;
    using SeekCallback = std::function<void(bool done)>;

    explicit MediaEngine(QObject *parent = nullptr);
    explicit MediaEngine(const Config &config, QObject *parent = nullptr);
    ~MediaEngine() override;

    // False only when libmpv could not be created; every operation is then a no-op and open()
    // fails with an error report.
    bool isValid() const;

    // Opens a local path or URL, replacing whatever played before, and starts playback (at
    // startSeconds, or at 0). headers go with every HTTP request of this media (HLS segments
    // included), each one whole: values may contain commas and quotes. "User-Agent" becomes
    // the user agent. Emits opened(id) or openFailed(id, text) for the returned id; an open
    // superseded by a later open() or stop() emits neither (its callback gets Superseded).
    quint64 open(const QString &address, const std::optional<HttpHeaders> &headers,
                 std::optional<double> startSeconds);
    // Same, with a completion callback run once on the UI thread (Opened, Failed with the
    // error text, or Superseded), unless context or the engine is gone by then.
    quint64 open(const QString &address, const std::optional<HttpHeaders> &headers,
                 std::optional<double> startSeconds, QObject *context, OpenCallback done);

    void play();
    void pause();
    // Stops playback; the current open (if any) is superseded; playing becomes false.
    void stop();
    // Absolute seek. seekFinished(id, true) once playback has resumed at the new position;
    // (id, false) if there is nothing to seek in or the seek was superseded by a new open.
    quint64 seek(double seconds);
    quint64 seek(double seconds, QObject *context, SeekCallback done);
    void setRate(double rate);

    // The current request, and whether it has opened. 0 / false before the first open.
    quint64 currentRequest() const { return m_request; }
    bool isOpened() const { return m_opened; }
    bool isPlaying() const { return m_playing; }
    // Whether pause() was the last of play(), pause() and open(): a paused open loads and waits.
    bool isPaused() const { return m_paused; }
    bool isWaitingForData() const { return m_waitingForData; }
    bool isCompleted() const { return m_completed; }

    // Current state of the opened media; nullopt / empty until known.
    std::optional<std::chrono::milliseconds> duration() const { return m_duration; }
    std::optional<std::chrono::milliseconds> position() const { return m_position; }
    double rate() const { return m_rate; }
    // Track lists start with the pseudo-entries "auto" and "no", then the media's tracks.
    QList<MediaTrack> audioTracks() const;
    QList<MediaTrack> subtitleTracks() const;
    // The picture's size as the media declares it; nullopt for sound alone or until known.
    std::optional<QSize> videoSize() const { return m_videoSize; }
    // Identifier of the selected track ("no" when none).
    QString selectedAudioTrack() const { return m_aid; }
    QString selectedSubtitleTrack() const { return m_sid; }
    // Text of the subtitle to show now, empty for none (what VideoView draws).
    QString subtitleText() const { return m_subText; }

    // Selects an entry of audioTracks() / subtitleTracks() by identifier.
    void selectAudioTrack(const QString &id);
    // An identifier that is not an entry of subtitleTracks() is taken as a path or URI and
    // added as an external subtitle.
    void selectSubtitleTrack(const QString &id);
    // Adds an external subtitle (path or URI; HTTP uses the open's headers) and selects it.
    void addSubtitle(const QString &pathOrUri, const std::optional<QString> &title = std::nullopt,
                     const std::optional<QString> &language = std::nullopt);
    // Adds a subtitle given as its text (SRT, ASS or WebVTT) and selects it.
    void addSubtitleText(const QString &text, const std::optional<QString> &title = std::nullopt,
                         const std::optional<QString> &language = std::nullopt);

    // For a video surface: makes a libmpv render context on this engine with the given
    // parameters (terminated by MPV_RENDER_PARAM_INVALID); nullptr when none can be made. When
    // media is open already (it was opened without a place to draw), its video comes back.
    // The caller frees the context, at the latest on handleAboutToBeDestroyed.
    mpv_render_context *createRenderContext(mpv_render_param *params);

signals:
    void opened(quint64 request);
    void openFailed(quint64 request, const QString &error);
    void seekFinished(quint64 request, bool done);

    void playingChanged(bool playing);
    void completedChanged(bool completed);
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::optional<std::chrono::milliseconds> duration);
    // A failure of the current media: it could not be opened, or it broke while playing.
    void errorOccurred(const QString &error);
    // No audio output could be opened for media that is sound alone (no sound device, or one
    // that refused): errorOccurred follows at once. A picture plays on without sound and
    // without this report.
    void audioOutputFailed();
    void tracksChanged();
    void selectedTracksChanged();
    void subtitleTextChanged(const QString &text);
    void rateChanged(double rate);
    // The engine stopped playing to wait for data of a network stream, or has it again.
    void waitingForDataChanged(bool waiting);
    // Emitted from the destructor, before libmpv goes: a VideoView frees its render context.
    void handleAboutToBeDestroyed();

private:
    struct MpvDeleter {
        void operator()(mpv_handle *h) const;
    };
    struct PendingOpen {
        QPointer<QObject> context;
        OpenCallback done;
        bool hasContext = false;
    };
    struct PendingSeek {
        quint64 id = 0;
        quint64 request = 0;
        bool acknowledged = false;   // mpv accepted the command; the next restart ends it
        QPointer<QObject> context;
        SeekCallback done;
        bool hasContext = false;
        bool superseded = false;
    };

    static void wakeup(void *self);
    void drain();
    void dispatch(const mpv_event &ev);
    void onReply(const mpv_event &ev);
    void onStartFile(const mpv_event &ev);
    void onEndFile(const mpv_event &ev);
    void onFileLoaded();
    void onPlaybackRestart();
    void onProperty(const mpv_event &ev);
    void readTrackList(const mpv_node *node);
    void publishState();

    bool isCurrentEntry(qint64 entry) const;
    bool coreOnCurrent() const;
    void supersede();
    void resetMediaState();
    void finishOpen(quint64 request, OpenOutcome outcome, const QString &error);
    void finishSeek(quint64 id, bool done);
    void finishSeeks(bool done, bool onlySuperseded);
    void fail(const QString &error);
    void setMpvProperty(const char *name, const QString &value);
    void command(const QStringList &args);
    QString writeSubtitleText(const QString &text);

    std::unique_ptr<mpv_handle, MpvDeleter> m_handle;
    std::atomic_bool m_drainQueued{false};
    std::unique_ptr<QTemporaryDir> m_subtitleDir;
    QTimer *m_positionFlush = nullptr;
    QString m_defaultUserAgent;
    quint64 m_nextRequest = 1;

    // The current open (0: none), its playlist entry once mpv replied, and the entry mpv is
    // playing now. Events of other entries belong to superseded opens and are dropped.
    quint64 m_request = 0;
    std::optional<qint64> m_requestEntry;
    std::optional<qint64> m_coreEntry;
    QHash<quint64, PendingOpen> m_openCallbacks;
    QList<PendingSeek> m_seeks;

    bool m_opened = false;
    bool m_started = false;
    bool m_paused = false;
    bool m_waitingForData = false;
    bool m_ended = false;
    bool m_playing = false;
    bool m_completed = false;
    bool m_hasPicture = false;   // the media has a video track that is not a cover image
    std::optional<std::chrono::milliseconds> m_position;
    std::optional<std::chrono::milliseconds> m_duration;
    qint64 m_lastPositionEmit = 0;
    bool m_positionDirty = false;
    double m_rate = 1.0;
    QList<MediaTrack> m_audio;
    QList<MediaTrack> m_subs;
    std::optional<QSize> m_videoSize;
    QString m_aid = QStringLiteral("no");
    QString m_sid = QStringLiteral("no");
    QString m_subText;
    int m_subtitleCounter = 0;
};
