/*
 * Wraps a libmpv core as a Qt object. It sets fixed and use-specific options, sends open, seek and
 * property requests asynchronously, and turns mpv's events into signals and callbacks on the
 * engine's thread. mpv's wakeup callback queues one drain, which empties the event queue through
 * dispatch and then publishes the playing state and a throttled position. Each open gets a request
 * id, and mpv's playlist entry ids tie start, load and end events to the current open, so events
 * of a superseded open are ignored. Each pending open and seek callback runs at most once.
 */
#include "player/MediaEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include "player/MpvLibrary.h"
#include "tool/PrivateFiles.h"
#include "tool/StepTrace.h"

#include <algorithm>
#include <clocale>
#include <cmath>

Q_LOGGING_CATEGORY(lcEngine, "tarvix.engine")

namespace {

// These ids come back in each property-change event's reply_userdata, and onProperty switches on
// them.
enum PropertyId : uint64_t {
    TimePos = 1,
    Duration,
    Pause,
    TrackList,
    Aid,
    Sid,
    SubText,
    Speed,
    PausedForCache,
};

// Reply tags: the kind in the top byte, the request id below it.
enum ReplyKind : uint64_t { OpenReply = 1, SeekReply = 2, OtherReply = 3 };
// Request ids must stay below 2^56 to keep the kind byte clear. For example, tag(SeekReply, 7) is
// 2·2^56 + 7, which kindOf and idOf split back into 2 and 7.
constexpr uint64_t kindShift = 56;
uint64_t tag(ReplyKind kind, quint64 id) { return (uint64_t(kind) << kindShift) | id; }
ReplyKind kindOf(uint64_t tag) { return ReplyKind(tag >> kindShift); }
quint64 idOf(uint64_t tag) { return tag & ((uint64_t(1) << kindShift) - 1); }

// mpv waits 60 s on a silent server; the live player must fall over to the next address
// quickly. 2.5 s is far above a healthy server's answer time yet keeps a dead address under 3 s.
constexpr qint64 positionIntervalMs = 100;

// Fixed options: nothing of the user's own mpv set-up may apply, nothing may print, and
// streams must start quickly. See bench/README.md for the measurements behind the last group.
const std::pair<const char *, const char *> fixedOptions[] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"osc", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-cursor", "no"},
    {"terminal", "no"},
    {"msg-level", "all=no"},
    {"resume-playback", "no"},
    {"save-position-on-quit", "no"},
    {"idle", "yes"},
    {"keep-open", "no"},
    {"osd-level", "0"},
    {"audio-display", "no"},
    {"sub-auto", "no"},
    {"gpu-hwdec-interop", "no"},   // decoding is in software (mpv's default); probe nothing
    // The view draws the subtitle itself; mpv must not burn it in.
    {"sub-visibility", "no"},
    // Fast start of live TS/HLS. ffmpeg analyses up to 5 s of a stream without headers (TS)
    // before playing; 1 s is enough to find its streams and costs files nothing (they carry
    // headers). Skipping the analysis entirely ("nostreams") was measured to break durations
    // of TS files over HTTP, so it stays on. HLS: the best variant up to 5 Mbit/s rather than
    // the heaviest, so the first segments arrive quickly (mpv never switches variants later).
    {"demuxer-lavf-analyzeduration", "1"},
};

using Option = std::pair<const char *, const char *>;

// Options of each use (see MediaEngine::Tuning).
QList<Option> tuningOptions(MediaEngine::Tuning tuning)
{
    // LiveTv gets only a short network timeout and a capped HLS variant. Files and MediaServer
    // fall through to the caching set below.
    switch (tuning) {
    case MediaEngine::Tuning::LiveTv:
        return {{"network-timeout", "2.5"}, {"hls-bitrate", "5000000"}};
    case MediaEngine::Tuning::Files:
    case MediaEngine::Tuning::MediaServer:
        break;
    }
    // Other uses get a long timeout, a large demuxer cache with read-ahead, and the highest HLS
    // variant.
    return {{"network-timeout", "30"},
            {"cache", "yes"},
            {"demuxer-max-bytes", "150MiB"},
            {"demuxer-max-back-bytes", "75MiB"},
            {"demuxer-readahead-secs", "20"},
            {"hls-bitrate", "max"}};
}

// Returns the first non-empty string value under key. A non-string or empty value is passed over,
// so a later duplicate key can still match.
std::optional<QString> nonEmpty(const mpv_node_list *map, const char *key)
{
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], key) == 0 && map->values[i].format == MPV_FORMAT_STRING) {
            const QString text = QString::fromUtf8(map->values[i].u.string);
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

const mpv_node *find(const mpv_node_list *map, const char *key)
{
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], key) == 0)
            return &map->values[i];
    }
    return nullptr;
}

bool flag(const mpv_node_list *map, const char *key)
{
    const mpv_node *node = find(map, key);
    return node && node->format == MPV_FORMAT_FLAG && node->u.flag;
}

std::optional<qint64> integer(const mpv_node_list *map, const char *key)
{
    const mpv_node *node = find(map, key);
    if (node && node->format == MPV_FORMAT_INT64)
        return node->u.int64;
    return std::nullopt;
}

// Puts the two pseudo-tracks "auto" and "no" first; selecting them passes that text to mpv as the
// aid or sid value.
QList<MediaTrack> withPseudoEntries(const QList<MediaTrack> &tracks)
{
    QList<MediaTrack> all{MediaTrack{QStringLiteral("auto"), {}, {}, false},
                          MediaTrack{QStringLiteral("no"), {}, {}, false}};
    all += tracks;
    return all;
}

std::chrono::milliseconds toMs(double seconds)
{
    // Rounds to the nearest millisecond: 1.2346 s gives 1235 ms.
    return std::chrono::milliseconds(qint64(std::llround(seconds * 1000.0)));
}

} // namespace

void MediaEngine::MpvDeleter::operator()(mpv_handle *h) const
{
    MpvLibrary::api().terminate_destroy(h);
}

MediaEngine::MediaEngine(QObject *parent)
    : MediaEngine(Config{}, parent)
{
}

MediaEngine::MediaEngine(const Config &config, QObject *parent)
    : QObject(parent)
    , m_positionFlush(new QTimer(this))
{
    // It is single-shot; publishState starts it with the remaining wait of the position throttle.
    m_positionFlush->setSingleShot(true);
    connect(m_positionFlush, &QTimer::timeout, this, &MediaEngine::publishState);

    // libmpv refuses to start under a locale with a decimal comma; Qt sets the user's.
    std::setlocale(LC_NUMERIC, "C");
    StepTrace::mark("engine: create");
    // If the library cannot load or create fails, the engine stays without a handle. isValid is
    // then false, and every request either reports a failure or does nothing.
    mpv_handle *h = MpvLibrary::load() ? MpvLibrary::api().create() : nullptr;
    if (!h) {
        qCWarning(lcEngine) << "mpv_create failed";
        return;
    }
    m_handle.reset(h);
    // All options go in before initialize. The video output is always set; the audio output and
    // the PCM file are set only when given.
    for (const auto &[name, value] : fixedOptions)
        MpvLibrary::api().set_option_string(h, name, value);
    for (const auto &[name, value] : tuningOptions(config.tuning))
        MpvLibrary::api().set_option_string(h, name, value);
    MpvLibrary::api().set_option_string(h, "vo", config.videoOutput.toUtf8().constData());
    if (!config.audioOutput.isEmpty())
        MpvLibrary::api().set_option_string(h, "ao", config.audioOutput.toUtf8().constData());
    if (!config.audioFile.isEmpty())
        MpvLibrary::api().set_option_string(h, "ao-pcm-file", QFile::encodeName(config.audioFile).constData());
    if (MpvLibrary::api().initialize(h) < 0) {
        qCWarning(lcEngine) << "mpv_initialize failed";
        m_handle.reset();
        return;
    }
    // mpv's own user agent is kept so that an open without a User-Agent header restores it,
    // instead of keeping the previous open's value.
    if (char *ua = MpvLibrary::api().get_property_string(h, "user-agent")) {
        m_defaultUserAgent = QString::fromUtf8(ua);
        MpvLibrary::api().free(ua);
    }

    // Each observed property reports its changes through onProperty, tagged with its PropertyId.
    // The format given here decides how onProperty reads prop->data.
    MpvLibrary::api().observe_property(h, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    MpvLibrary::api().observe_property(h, Duration, "duration", MPV_FORMAT_DOUBLE);
    MpvLibrary::api().observe_property(h, Pause, "pause", MPV_FORMAT_FLAG);
    MpvLibrary::api().observe_property(h, TrackList, "track-list", MPV_FORMAT_NODE);
    MpvLibrary::api().observe_property(h, Aid, "aid", MPV_FORMAT_STRING);
    MpvLibrary::api().observe_property(h, Sid, "sid", MPV_FORMAT_STRING);
    MpvLibrary::api().observe_property(h, SubText, "sub-text", MPV_FORMAT_STRING);
    MpvLibrary::api().observe_property(h, Speed, "speed", MPV_FORMAT_DOUBLE);
    MpvLibrary::api().observe_property(h, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    MpvLibrary::api().set_wakeup_callback(h, &MediaEngine::wakeup, this);
    StepTrace::mark("engine: initialised");
}

MediaEngine::~MediaEngine()
{
    if (!m_handle)
        return;
    // The callback is cleared before the handle goes, so mpv never calls back into a destroyed
    // engine.
    MpvLibrary::api().set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    // A view's render context must go before the core does.
    emit handleAboutToBeDestroyed();
    m_handle.reset();
}

bool MediaEngine::isValid() const
{
    return m_handle != nullptr;
}

mpv_render_context *MediaEngine::createRenderContext(mpv_render_param *params)
{
    mpv_render_context *context = nullptr;
    if (!m_handle || MpvLibrary::api().render_context_create(&context, m_handle.get(), params) < 0)
        return nullptr;
    // Media opened before any render context had no video output: bring the video back.
    if (m_opened)
        command({QStringLiteral("set"), QStringLiteral("vid"), QStringLiteral("auto")});
    return context;
}

// Called on an mpv thread: only ask the UI thread to drain.
void MediaEngine::wakeup(void *self)
{
    auto *engine = static_cast<MediaEngine *>(self);
    // exchange lets only the first wakeup since the last drain queue one; ten wakeups in a burst
    // give one drain.
    if (engine->m_drainQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(engine, &MediaEngine::drain, Qt::QueuedConnection);
}

void MediaEngine::drain()
{
    // The flag is cleared before events are read, so a wakeup that arrives during the loop queues
    // another drain and no event is left unread.
    m_drainQueued = false;
    if (!m_handle)
        return;
    for (;;) {
        const mpv_event *ev = MpvLibrary::api().wait_event(m_handle.get(), 0);
        if (ev->event_id == MPV_EVENT_NONE)
            break;
        dispatch(*ev);
    }
    // State is published once per batch, after every event in it has been applied.
    publishState();
}

void MediaEngine::dispatch(const mpv_event &ev)
{
    switch (ev.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        onReply(ev);
        break;
    case MPV_EVENT_START_FILE:
        onStartFile(ev);
        break;
    case MPV_EVENT_END_FILE:
        onEndFile(ev);
        break;
    case MPV_EVENT_FILE_LOADED:
        onFileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        onPlaybackRestart();
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        onProperty(ev);
        break;
    default:
        break;
    }
}

// Suppose an open whose loadfile got entry 7: entries 7 and 8 are current, but 6 is not. Until the
// reply names the entry, no entry is current.
bool MediaEngine::isCurrentEntry(qint64 entry) const
{
    // Entries created after the current open's own entry are its redirects (a playlist file
    // expands into new entries); anything older belongs to a superseded open.
    return m_request != 0 && m_requestEntry && entry >= *m_requestEntry;
}

bool MediaEngine::coreOnCurrent() const
{
    // The core's current entry comes from start-file. Load, restart and property events count only
    // while it belongs to the current open.
    return m_coreEntry && isCurrentEntry(*m_coreEntry);
}

quint64 MediaEngine::open(const QString &address, const std::optional<HttpHeaders> &headers,
                          std::optional<double> startSeconds)
{
    return open(address, headers, startSeconds, nullptr, {});
}

quint64 MediaEngine::open(const QString &address, const std::optional<HttpHeaders> &headers,
                          std::optional<double> startSeconds, QObject *context,
                          OpenCallback done)
{
    // Superseding comes first, so pending seeks and the previous open's callback finish before the
    // new id is taken.
    supersede();
    // Opens and seeks share one counter, so no two requests get the same id.
    const quint64 id = m_nextRequest++;
    m_request = id;
    // The context is remembered only when given. hasContext lets finishOpen drop the callback once
    // that context is destroyed, while a null context means the callback always runs.
    if (done)
        m_openCallbacks.insert(id, PendingOpen{context, std::move(done), context != nullptr});
    if (!m_handle) {
        // Report from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this, id] {
            // The report is dropped if another open has replaced this one in the meantime.
            if (id == m_request)
                fail(QStringLiteral("media engine unavailable"));
        });
        return id;
    }

    // Headers are set as a node list so that no value is ever split at a comma; they are
    // global options, set just before the loadfile that uses them (mpv runs both in order).
    QList<QByteArray> fields;
    // A User-Agent header, matched case-insensitively, is taken out of the header list and set as
    // mpv's user-agent property. Without one, mpv's own default is restored.
    QString userAgent = m_defaultUserAgent;
    for (auto it = headers ? headers->cbegin() : HttpHeaders::const_iterator{};
         headers && it != headers->cend(); ++it) {
        if (it.key().compare(QLatin1String("User-Agent"), Qt::CaseInsensitive) == 0)
            userAgent = it.value();
        else
            fields << (it.key() + QStringLiteral(": ") + it.value()).toUtf8();
    }
    // The items point into the byte arrays held by fields, so fields must stay alive until
    // set_property_async returns.
    QList<mpv_node> items(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = fields[i].data();
    }
    // An absent or empty header map still sets an empty list, which clears the previous open's
    // headers.
    mpv_node_list list{int(items.size()), items.data(), nullptr};
    mpv_node headerNode;
    headerNode.format = MPV_FORMAT_NODE_ARRAY;
    headerNode.u.list = &list;
    MpvLibrary::api().set_property_async(m_handle.get(), tag(OtherReply, 0), "http-header-fields",
                           MPV_FORMAT_NODE, &headerNode);
    setMpvProperty("user-agent", userAgent);
    setMpvProperty("pause", QStringLiteral("no"));

    const QByteArray url = address.toUtf8();
    // A negative start is clamped to 0 and written with three decimals: 12.3456 becomes "12.346".
    const QByteArray start =
        startSeconds ? QByteArray::number(std::max(0.0, *startSeconds), 'f', 3) : QByteArray();
    char *optKeys[] = {const_cast<char *>("start")};
    mpv_node optValues[1];
    optValues[0].format = MPV_FORMAT_STRING;
    optValues[0].u.string = const_cast<char *>(start.constData());
    // With no start, the options map has zero entries, so no start option is passed.
    mpv_node_list optList{startSeconds ? 1 : 0, optValues, optKeys};

    // This is the named-argument form of loadfile with the replace flag, so the new URL replaces
    // whatever plays. The reply tag carries the open id so that onReply can match it.
    char *keys[] = {const_cast<char *>("name"), const_cast<char *>("url"),
                    const_cast<char *>("flags"), const_cast<char *>("options")};
    mpv_node values[4];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char *>("loadfile");
    values[1].format = MPV_FORMAT_STRING;
    values[1].u.string = const_cast<char *>(url.constData());
    values[2].format = MPV_FORMAT_STRING;
    values[2].u.string = const_cast<char *>("replace");
    values[3].format = MPV_FORMAT_NODE_MAP;
    values[3].u.list = &optList;
    mpv_node_list args{4, values, keys};
    mpv_node cmd;
    cmd.format = MPV_FORMAT_NODE_MAP;
    cmd.u.list = &args;
    const int rc = MpvLibrary::api().command_node_async(m_handle.get(), tag(OpenReply, id), &cmd);
    StepTrace::mark("engine: loadfile sent");
    // A send failure is also reported from the event loop, and only if no newer open came in the
    // meantime.
    if (rc < 0) {
        const QString error = QString::fromUtf8(MpvLibrary::api().error_string(rc));
        QTimer::singleShot(0, this, [this, id, error] {
            if (id == m_request)
                fail(error);
        });
    }
    return id;
}

void MediaEngine::play()
{
    setMpvProperty("pause", QStringLiteral("no"));
}

void MediaEngine::pause()
{
    setMpvProperty("pause", QStringLiteral("yes"));
}

void MediaEngine::stop()
{
    supersede();
    // With no request, no playlist entry counts as current and publishState reports not playing.
    m_request = 0;
    if (m_handle)
        command({QStringLiteral("stop")});
    publishState();
}

quint64 MediaEngine::seek(double seconds)
{
    return seek(seconds, nullptr, {});
}

quint64 MediaEngine::seek(double seconds, QObject *context, SeekCallback done)
{
    const quint64 id = m_nextRequest++;
    // Each seek records the request current when it was made. It is queued even with no media and
    // is then finished false from the event loop.
    m_seeks.append(PendingSeek{id, m_request, false, context, std::move(done), context != nullptr});
    if (!m_handle || !m_opened) {
        QTimer::singleShot(0, this, [this, id] { finishSeek(id, false); });
        return id;
    }
    const QByteArray target = QByteArray::number(std::max(0.0, seconds), 'f', 3);
    const char *args[] = {"seek", target.constData(), "absolute", nullptr};
    // A seek finishes false when mpv's reply fails or when a failure or new open supersedes it. It
    // finishes true when playback restarts or the media ends after mpv acknowledged it.
    if (MpvLibrary::api().command_async(m_handle.get(), tag(SeekReply, id), args) < 0)
        QTimer::singleShot(0, this, [this, id] { finishSeek(id, false); });
    return id;
}

void MediaEngine::setRate(double rate)
{
    if (!m_handle)
        return;
    // The rate is read back only through the observed speed property, which emits rateChanged.
    MpvLibrary::api().set_property_async(m_handle.get(), tag(OtherReply, 0), "speed", MPV_FORMAT_DOUBLE, &rate);
}

QList<MediaTrack> MediaEngine::audioTracks() const
{
    return withPseudoEntries(m_audio);
}

QList<MediaTrack> MediaEngine::subtitleTracks() const
{
    return withPseudoEntries(m_subs);
}

void MediaEngine::selectAudioTrack(const QString &id)
{
    setMpvProperty("aid", id);
}

void MediaEngine::selectSubtitleTrack(const QString &id)
{
    // Anything other than a pseudo-track or a listed subtitle id is taken as a file path or URI
    // and added as a new track.
    const bool known = id == QLatin1String("auto") || id == QLatin1String("no")
        || std::any_of(m_subs.cbegin(), m_subs.cend(),
                       [&](const MediaTrack &t) { return t.id == id; });
    if (known)
        setMpvProperty("sid", id);
    else
        addSubtitle(id);
}

void MediaEngine::addSubtitle(const QString &pathOrUri, const std::optional<QString> &title,
                              const std::optional<QString> &language)
{
    // sub-add's optional arguments are positional, so a language needs a title before it and an
    // empty title fills that slot. A language alone gives [sub-add, path, select, "", de].
    QStringList args{QStringLiteral("sub-add"), pathOrUri, QStringLiteral("select")};
    if (title || language)
        args << title.value_or(QString());
    if (language)
        args << *language;
    command(args);
}

void MediaEngine::addSubtitleText(const QString &text, const std::optional<QString> &title,
                                  const std::optional<QString> &language)
{
    // The text goes to a private temporary file, since sub-add takes a path.
    const QString path = writeSubtitleText(text);
    if (path.isEmpty()) {
        qCWarning(lcEngine) << "cannot write subtitle text";
        return;
    }
    addSubtitle(path, title, language);
}

QString MediaEngine::writeSubtitleText(const QString &text)
{
    // The temporary folder is created on first use and kept with the engine, so every written file
    // shares it.
    if (!m_subtitleDir) {
        m_subtitleDir = std::make_unique<QTemporaryDir>();
        if (!m_subtitleDir->isValid())
            return {};
    }
    // The extension is mpv's strongest hint for the format.
    const QString head = text.left(4096).trimmed();
    QString suffix = QStringLiteral("srt");
    if (head.contains(QLatin1String("[Script Info]"), Qt::CaseInsensitive))
        suffix = QStringLiteral("ass");
    else if (head.startsWith(QLatin1String("WEBVTT")))
        suffix = QStringLiteral("vtt");
    // The counter makes each name new: subtitle-1.srt, then subtitle-2.ass.
    const QString path = m_subtitleDir->filePath(
        QStringLiteral("subtitle-%1.%2").arg(++m_subtitleCounter).arg(suffix));
    QFile file(path);
    if (!PrivateFiles::openForWriting(file) || file.write(text.toUtf8()) < 0)
        return {};
    return path;
}

void MediaEngine::setMpvProperty(const char *name, const QString &value)
{
    if (!m_handle)
        return;
    // MPV_FORMAT_STRING takes a pointer to a char pointer, hence &data; v keeps the bytes alive
    // through the call.
    const QByteArray v = value.toUtf8();
    const char *data = v.constData();
    MpvLibrary::api().set_property_async(m_handle.get(), tag(OtherReply, 0), name, MPV_FORMAT_STRING, &data);
}

void MediaEngine::command(const QStringList &args)
{
    if (!m_handle)
        return;
    // The UTF-8 copies are kept in bytes so the pointers in argv stay valid, and argv ends with a
    // null entry.
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toUtf8();
    QList<const char *> argv;
    for (const QByteArray &b : bytes)
        argv << b.constData();
    argv << nullptr;
    MpvLibrary::api().command_async(m_handle.get(), tag(OtherReply, 0), argv.data());
}

void MediaEngine::supersede()
{
    // Finishes what the current open left pending before another begins. Every seek finishes
    // false, and the open's callback reports Superseded if it is still waiting.
    const quint64 old = m_request;
    // Clearing the entry makes isCurrentEntry false for every event until the next open's reply
    // names its entry.
    m_requestEntry.reset();
    for (PendingSeek &s : m_seeks)
        s.superseded = true;
    finishSeeks(false, true);
    if (old != 0 && !m_opened && m_openCallbacks.contains(old))
        finishOpen(old, OpenOutcome::Superseded, {});
    m_openCallbacks.remove(old);
    resetMediaState();
}

void MediaEngine::resetMediaState()
{
    // Only state tied to the loaded media is cleared; pause, rate and waiting-for-data belong to
    // the core and are kept. Signals go out only for values that actually change.
    m_opened = false;
    m_started = false;
    m_ended = false;
    m_hasPicture = false;
    m_position.reset();
    m_positionDirty = false;
    m_lastPositionEmit = 0;
    m_positionFlush->stop();
    if (m_completed) {
        m_completed = false;
        emit completedChanged(false);
    }
    if (m_duration) {
        m_duration.reset();
        emit durationChanged(std::nullopt);
    }
    if (!m_audio.isEmpty() || !m_subs.isEmpty() || m_videoSize) {
        m_audio.clear();
        m_subs.clear();
        m_videoSize.reset();
        emit tracksChanged();
    }
    if (m_subText.size()) {
        m_subText.clear();
        emit subtitleTextChanged(m_subText);
    }
}

void MediaEngine::finishOpen(quint64 request, OpenOutcome outcome, const QString &error)
{
    // take removes the callback, so a request is reported at most once. A callback whose context
    // was destroyed is dropped silently.
    const auto pending = m_openCallbacks.take(request);
    if (pending.done && (!pending.hasContext || pending.context))
        pending.done(outcome, error);
}

void MediaEngine::finishSeek(quint64 id, bool done)
{
    for (qsizetype i = 0; i < m_seeks.size(); ++i) {
        if (m_seeks[i].id != id)
            continue;
        PendingSeek s = m_seeks.takeAt(i);
        // seekFinished is emitted for every seek, even one whose callback's context is gone.
        emit seekFinished(s.id, done);
        if (s.done && (!s.hasContext || s.context))
            s.done(done);
        return;
    }
}

void MediaEngine::finishSeeks(bool done, bool onlySuperseded)
{
    // Ids are collected first because finishSeek removes entries from m_seeks and runs callbacks
    // that may add new seeks.
    QList<quint64> ids;
    for (const PendingSeek &s : std::as_const(m_seeks)) {
        // This picks either every superseded seek or every acknowledged one; in the second case an
        // unacknowledged seek stays pending.
        if (onlySuperseded ? s.superseded : s.acknowledged)
            ids << s.id;
    }
    for (quint64 id : ids)
        finishSeek(id, done);
}

void MediaEngine::fail(const QString &error)
{
    const quint64 request = m_request;
    // An open that already loaded reports only errorOccurred. One that never loaded also gets
    // openFailed and its Failed callback.
    const bool wasOpened = m_opened;
    // m_ended keeps publishState from reporting playing or positions after the failure.
    m_ended = true;
    for (PendingSeek &s : m_seeks)
        s.superseded = true;
    finishSeeks(false, true);
    if (!wasOpened) {
        emit openFailed(request, error);
        finishOpen(request, OpenOutcome::Failed, error);
    }
    emit errorOccurred(error);
}

void MediaEngine::onReply(const mpv_event &ev)
{
    const quint64 id = idOf(ev.reply_userdata);
    switch (kindOf(ev.reply_userdata)) {
    case OpenReply:
        if (id != m_request)
            break;
        if (ev.error < 0) {
            fail(QString::fromUtf8(MpvLibrary::api().error_string(ev.error)));
        } else if (ev.data) {
            const auto *cmd = static_cast<const mpv_event_command *>(ev.data);
            if (cmd->result.format == MPV_FORMAT_NODE_MAP) {
                // The reply's playlist_entry_id is this open's first entry, and isCurrentEntry
                // compares later events against it.
                const mpv_node *entry = find(cmd->result.u.list, "playlist_entry_id");
                if (entry && entry->format == MPV_FORMAT_INT64)
                    m_requestEntry = entry->u.int64;
            }
            if (!m_requestEntry)
                fail(QStringLiteral("mpv gave no playlist entry"));
        }
        break;
    case SeekReply:
        for (PendingSeek &s : m_seeks) {
            // An acknowledged seek is one mpv accepted; it then finishes true at the next playback
            // restart.
            if (s.id == id)
                s.acknowledged = ev.error >= 0;
        }
        if (ev.error < 0)
            finishSeek(id, false);
        break;
    case OtherReply:
        // Requests that are not tracked, such as properties and plain commands, only log their
        // failures.
        if (ev.error < 0)
            qCWarning(lcEngine) << "mpv request failed:" << MpvLibrary::api().error_string(ev.error);
        break;
    }
}

void MediaEngine::onStartFile(const mpv_event &ev)
{
    const auto *start = static_cast<const mpv_event_start_file *>(ev.data);
    // Every start is recorded, current or not; coreOnCurrent decides later whether events belong
    // to the current open.
    m_coreEntry = start->playlist_entry_id;
    StepTrace::mark("engine: start-file");
}

void MediaEngine::onEndFile(const mpv_event &ev)
{
    const auto *end = static_cast<const mpv_event_end_file *>(ev.data);
    const bool current = isCurrentEntry(end->playlist_entry_id);
    // The core entry is cleared only when it is the one ending, whether or not that entry is
    // current.
    if (m_coreEntry == end->playlist_entry_id)
        m_coreEntry.reset();
    if (!current)
        return;
    // Without a working audio device mpv plays the picture alone and, when the file ends,
    // still names the lost audio output as its error: a picture that played to its end has
    // completed. Sound alone had nothing to play and stays a failure.
    const bool playedWithoutAudio = end->reason == MPV_END_FILE_REASON_ERROR
        && end->error == MPV_ERROR_AO_INIT_FAILED && m_opened && m_started && m_hasPicture;
    switch (playedWithoutAudio ? MPV_END_FILE_REASON_EOF : end->reason) {
    case MPV_END_FILE_REASON_EOF:
        // An end before the file ever loaded counts as a failure, because the media gave no data.
        if (m_opened) {
            m_ended = true;
            // At the end, acknowledged seeks finish true and unacknowledged ones stay pending.
            finishSeeks(true, false);
            if (!m_completed) {
                m_completed = true;
                emit completedChanged(true);
            }
        } else {
            fail(QStringLiteral("no media data"));
        }
        break;
    case MPV_END_FILE_REASON_ERROR:
        // audioOutputFailed is emitted before fail, so its listeners see it ahead of
        // errorOccurred.
        if (end->error == MPV_ERROR_AO_INIT_FAILED)
            emit audioOutputFailed();
        fail(QString::fromUtf8(MpvLibrary::api().error_string(end->error)));
        break;
    default:
        break;   // stop, quit, redirect: nothing of the current media to report
    }
}

void MediaEngine::onFileLoaded()
{
    // Only the first file-loaded of the current open counts; later ones for the same request
    // report nothing.
    if (!coreOnCurrent() || m_opened)
        return;
    m_opened = true;
    StepTrace::mark("engine: file loaded");
    emit opened(m_request);
    finishOpen(m_request, OpenOutcome::Opened, {});
}

void MediaEngine::onPlaybackRestart()
{
    if (!coreOnCurrent())
        return;
    m_started = true;
    StepTrace::mark("engine: playback restart");
    // A known position is marked for publishing and the throttle is reset, so the drain's
    // publishState emits it at once.
    m_positionDirty = m_position.has_value();
    m_lastPositionEmit = 0;   // a seek's landing position is reported at once
    finishSeeks(true, false);
}

void MediaEngine::onProperty(const mpv_event &ev)
{
    const auto *prop = static_cast<const mpv_event_property *>(ev.data);
    const bool none = prop->format == MPV_FORMAT_NONE;
    // Global settings apply whatever plays; the rest only while the current media is loaded.
    switch (ev.reply_userdata) {
    case Pause:
        m_paused = !none && *static_cast<int *>(prop->data) != 0;
        return;
    case PausedForCache:
        if (const bool waiting = !none && *static_cast<int *>(prop->data) != 0; waiting != m_waitingForData) {
            m_waitingForData = waiting;
            emit waitingForDataChanged(waiting);
        }
        return;
    case Speed:
        // The rate is kept between media, and rateChanged fires only for a real change.
        if (!none && m_rate != *static_cast<double *>(prop->data)) {
            m_rate = *static_cast<double *>(prop->data);
            emit rateChanged(m_rate);
        }
        return;
    default:
        break;
    }
    if (!coreOnCurrent())
        return;
    switch (ev.reply_userdata) {
    case TimePos:
        if (!none) {
            // Negative times are clamped to 0. The value is not emitted here; it is marked for
            // publishState's throttled report.
            m_position = toMs(std::max(0.0, *static_cast<double *>(prop->data)));
            m_positionDirty = true;
        }
        break;
    case Duration: {
        std::optional<std::chrono::milliseconds> d;
        if (!none)
            d = toMs(*static_cast<double *>(prop->data));
        if (d != m_duration) {
            m_duration = d;
            emit durationChanged(d);
        }
        break;
    }
    case TrackList:
        readTrackList(none ? nullptr : static_cast<const mpv_node *>(prop->data));
        break;
    case Aid:
    case Sid: {
        // An unset track id reads as "no", the same value as the "no" pseudo-track.
        const QString id = none ? QStringLiteral("no")
                                : QString::fromUtf8(*static_cast<char **>(prop->data));
        QString &target = ev.reply_userdata == Aid ? m_aid : m_sid;
        if (target != id) {
            target = id;
            emit selectedTracksChanged();
        }
        break;
    }
    case SubText: {
        const QString text = none ? QString() : QString::fromUtf8(*static_cast<char **>(prop->data));
        if (text != m_subText) {
            m_subText = text;
            emit subtitleTextChanged(text);
        }
        break;
    }
    default:
        break;
    }
}

void MediaEngine::readTrackList(const mpv_node *node)
{
    // Rebuilds the audio and subtitle lists from mpv's track list, skipping entries without an
    // integer id or a non-empty type. Track ids become decimal text, so 3 becomes "3".
    QList<MediaTrack> audio;
    QList<MediaTrack> subs;
    bool picture = false;
    std::optional<QSize> videoSize;
    if (node && node->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < node->u.list->num; ++i) {
            const mpv_node &item = node->u.list->values[i];
            if (item.format != MPV_FORMAT_NODE_MAP)
                continue;
            const mpv_node_list *map = item.u.list;
            const mpv_node *id = find(map, "id");
            const std::optional<QString> type = nonEmpty(map, "type");
            if (!id || id->format != MPV_FORMAT_INT64 || !type)
                continue;
            MediaTrack track{QString::number(id->u.int64), nonEmpty(map, "title"), nonEmpty(map, "lang"),
                             flag(map, "external"), nonEmpty(map, "codec"), std::nullopt};
            if (const auto channels = integer(map, "demux-channel-count"))
                track.channels = int(*channels);
            if (*type == QLatin1String("audio"))
                audio << track;
            else if (*type == QLatin1String("sub"))
                subs << track;
            // Cover art does not count as a picture. The first video track with a positive size
            // sets videoSize, and a later selected one replaces it: 1920×1080, then a selected
            // 1280×720, gives 1280×720.
            if (*type == QLatin1String("video") && !flag(map, "albumart")) {
                picture = true;
                const auto w = integer(map, "demux-w");
                const auto h = integer(map, "demux-h");
                if (w && h && *w > 0 && *h > 0 && (!videoSize || flag(map, "selected")))
                    videoSize = QSize(int(*w), int(*h));
            }
        }
    }
    // m_hasPicture changes without a signal; onEndFile reads it to tell a played picture from
    // sound alone.
    m_hasPicture = picture;
    if (audio != m_audio || subs != m_subs || videoSize != m_videoSize) {
        m_audio = audio;
        m_subs = subs;
        m_videoSize = videoSize;
        emit tracksChanged();
    }
}

void MediaEngine::publishState()
{
    // Playing needs a current request, loaded media, a restart since loading, no pause and no end.
    const bool playing = m_request != 0 && m_opened && m_started && !m_paused && !m_ended;
    if (playing != m_playing) {
        m_playing = playing;
        emit playingChanged(playing);
    }
    // Positions are reported only for loaded media that has not ended or failed.
    if (!m_positionDirty || !m_position || !m_opened || m_ended)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With a 100 ms interval, a change 30 ms after the last report waits 70 ms on the flush timer.
    // The first report after a reset, when m_lastPositionEmit is 0, goes out at once.
    const qint64 wait = m_lastPositionEmit + positionIntervalMs - now;
    if (m_lastPositionEmit != 0 && wait > 0) {
        // A running flush timer is left alone, so its deadline does not slip with each new
        // position.
        if (!m_positionFlush->isActive())
            m_positionFlush->start(int(wait));
        return;
    }
    m_positionDirty = false;
    if (m_lastPositionEmit == 0)
        StepTrace::mark("engine: position");
    m_lastPositionEmit = now;
    emit positionChanged(*m_position);
}
