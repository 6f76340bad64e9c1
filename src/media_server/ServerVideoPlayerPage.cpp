#include "media_server/ServerVideoPlayerPage.h"

#include "media_server/ServerSession.h"
#include "models/EventBus.h"

#include <QCoreApplication>
#include <QPointer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Reports outlive the page that sends them (a stop goes as the page closes), so they hang on
// an object of the program's lifetime rather than on the page.
QObject *reportContext()
{
    static QObject *context = new QObject;
    return context;
}

QList<HttpCall> &pendingReports()
{
    static QList<HttpCall> calls;
    return calls;
}

} // namespace

ServerVideoPlayerPage::ServerVideoPlayerPage(const ServerPlayback &playback, int intervalMs, QWidget *parent)
    : VideoPlayerPage(MediaEngine::Tuning::MediaServer, parent)
    , m_api(playback.source)
    , m_title(playback.title)
    , m_startMs(playback.startMs)
    , m_progress(new QTimer(this))
{
    setObjectName(QStringLiteral("ServerVideoPlayerPage"));
    // The item handed over is the one to play; a list that does not hold it at the index plays
    // it alone. The list's entry keeps its own name (the resume row names an episode after its
    // series) and takes what only the opener knew: where it streams from and its saved point.
    QList<Item> items = playback.items;
    int index = playback.index;
    if (index >= 0 && index < items.size() && items.at(index).id == playback.item.id) {
        Item &entry = items[index];
        if (!entry.url) {
            entry.url = playback.item.url;
            entry.mediaSourceId = playback.item.mediaSourceId;
            entry.subtitles = playback.item.subtitles;
        }
        entry.playbackPositionTicks = playback.item.playbackPositionTicks;
    } else {
        items = {playback.item};
        index = 0;
    }
    setItems(items, index);
    // A coarse timer may fire half a second early; the reports keep to their ten seconds.
    if (m_startMs && *m_startMs > 0)
        m_itemStart = double(*m_startMs) / 1000.0;
    m_progress->setTimerType(Qt::PreciseTimer);
    m_progress->setInterval(intervalMs);
    connect(m_progress, &QTimer::timeout, this, &ServerVideoPlayerPage::_updateProgress);
    // The window closed while playing: the program ends with this page, so the stop goes now
    // and is waited for briefly.
    ServerSession::follow(this, m_api);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_closed) {
            m_closed = true;
            _updateStoped();
        }
        flushReports(quitFlushMs);
    });
    render();
}

ServerVideoPlayerPage::~ServerVideoPlayerPage()
{
    // Every road out passes here: Back, the title bar, Stop, the end of the list.
    finishPlayback();
}

void ServerVideoPlayerPage::onEnding()
{
    if (!m_closed) {
        m_closed = true;
        m_progress->stop();
        _updateStoped();
    }
}

QString ServerVideoPlayerPage::titleOf(const Item &item, int index)
{
    if (item.type != u"Episode"_s)
        return item.name.value_or(QString());
    return item.seriesName.value_or(QString()) + u' ' + item.seasonName.value_or(QString()) + u": "_s
        + QString::number(index + 1) + u' ' + item.name.value_or(QString());
}

QString ServerVideoPlayerPage::overlayTitle() const
{
    return m_title;
}

void ServerVideoPlayerPage::_initAll()
{
    focusVideo();
    m_localSessionId = PlaybackReports::newPlaySessionId();
    m_playSessionId = m_localSessionId;
    connectEngine();
    // Every position as it is, the beginning too: a seek back to 0:00 is where the user is.
    connect(engine(), &MediaEngine::positionChanged, this,
            [this](std::chrono::milliseconds position) { m_lastPositionMs = position.count(); });
    connect(engine(), &MediaEngine::waitingForDataChanged, this, &ServerVideoPlayerPage::renderSpinner);
    connect(engine(), &MediaEngine::errorOccurred, this, [this](const QString &) {
        m_opening = false;
        m_seeking = false;
        renderSpinner();
    });
    _getMediaSource([this] { _firstOpen(); });
}

void ServerVideoPlayerPage::renderSpinner()
{
    setSpinnerShown(m_loading || m_opening || m_seeking || (engine()->isOpened() && engine()->isWaitingForData()));
}

void ServerVideoPlayerPage::onSeeking(bool seeking)
{
    m_seeking = seeking;
    renderSpinner();
}

void ServerVideoPlayerPage::_getMediaSource(std::function<void()> done)
{
    m_loading = true;
    setMessage(QString());
    renderSpinner();
    const int generation = m_generation;
    const QString id = currentItem().id.value_or(QString());
    m_api.playbackInfo(id, this, [this, generation, id, done = std::move(done)](const MediaServerApi::Outcome &outcome,
                                                                             const MediaItemReader::PlaybackInfo &info) {
        if (generation != m_generation)
            return;
        m_loading = false;
        renderSpinner();
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        // Nothing is opened without the server's word: the reason shows in place of the
        // picture, and a session the server ended is signed in again.
        if (!outcome.ok()) {
            setMessage(outcome.reason);
            render();
            focusVideo();
            if (outcome.failure == MediaServerApi::Failure::SessionEnded)
                sessionEnded();
            return;
        }
        Item item = currentItem();
        if (info.source) {
            item.mediaSourceId = info.source->id;
            item.url = m_api.streamUrl(id);
            item.subtitles.clear();
            for (const auto &s : info.source->externalSubtitles)
                item.subtitles.append({s.displayTitle, m_api.subtitleUrl(id, info.source->id, s.index, s.codec)});
        }
        if (info.positionTicks)
            item.playbackPositionTicks = *info.positionTicks;
        updateCurrentItem(item);
        // The server's session when it named one, else this player's own.
        m_playSessionId = info.playSessionId.value_or(m_localSessionId);
        done();
    });
}

void ServerVideoPlayerPage::_firstOpen()
{
    openCurrent(m_startMs);
}

void ServerVideoPlayerPage::openCurrent(std::optional<qint64> startMs)
{
    const std::optional<double> startSeconds =
        startMs && *startMs > 0 ? std::optional<double>(double(*startMs) / 1000.0) : std::nullopt;
    // Until the engine reports, playback is where it starts: the start report says so.
    m_lastPositionMs = startSeconds ? *startMs : 0;
    const QString url = currentItem().url.value_or(QString());
    if (url.isEmpty()) {
        // Nothing to play; no report is sent for it.
        setMessage(tr("This video cannot be played"));
        render();
        focusVideo();
        return;
    }
    m_opening = true;
    renderSpinner();
    const auto header = MediaServerDialects::tokenHeader(m_api.dialect(), m_api.source().token.value_or(QString()));
    engine()->open(url, engineHeaders(header), startSeconds, this,
                   [this](MediaEngine::OpenOutcome outcome, const QString &) {
                       if (outcome == MediaEngine::OpenOutcome::Superseded)
                           return;
                       m_opening = false;
                       renderSpinner();
                       render();
                       focusVideo();
                       if (outcome == MediaEngine::OpenOutcome::Failed) {
                           setMessage(tr("This video cannot be played"));
                           return;
                       }
                       // Opened again after a new sign-in: the item was reported started.
                       if (!m_reported)
                           _updateStartPlay();
                       m_progress->start();
                       loadFirstSubtitle([this] { readTracksLater(); });
                   });
    render();
    focusVideo();
}

void ServerVideoPlayerPage::_changeMedia(bool resume)
{
    m_progress->stop();
    ++m_generation;
    // The previous item goes at once: nothing of it is reported as the next one's position.
    engine()->stop();
    m_lastPositionMs = 0;
    m_itemStart.reset();
    m_title = titleOf(currentItem(), currentIndex());
    render();
    // An entry chosen from the Episodes menu resumes at its own saved point, as on the series
    // page; the next one after an ending plays from its beginning.
    _getMediaSource([this, resume] {
        openCurrent(resume ? MediaItemReader::startPositionMs(currentItem().playbackPositionTicks) : std::nullopt);
    });
}

void ServerVideoPlayerPage::leaveCurrent(bool finished)
{
    if (!m_reported)
        return;
    // The list remembers where this entry was left, as the server does from the stop report
    // (an entry played to its end starts again from the beginning).
    Item left = currentItem();
    left.playbackPositionTicks = finished ? 0 : m_lastPositionMs * 10000;
    updateCurrentItem(left);
    _updateStoped();
}

void ServerVideoPlayerPage::_selectMedia(int index)
{
    leaveCurrent(false);
    setCurrentIndex(index);
    _changeMedia(true);
}

void ServerVideoPlayerPage::_nextMedia()
{
    leaveCurrent(true);
    setCurrentIndex(currentIndex() + 1);
    _changeMedia(false);
}

void ServerVideoPlayerPage::onCompleted()
{
    if (items().size() > 1 && currentIndex() < items().size() - 1) {
        _nextMedia();
        return;
    }
    leave();
}

void ServerVideoPlayerPage::_setCustomSubtitle(const QString &location, std::function<void()> done)
{
    const QString title = subtitleTitle(location);
    // The subtitle is an own request, so it may carry the source's full headers.
    const int generation = m_generation;
    fetchSubtitleText(location, m_api.headers(), [this, title, generation, done = std::move(done)](const QString &text) {
        // A subtitle that arrives after the user moved on belongs to the previous item.
        if (!text.isEmpty() && generation == m_generation)
            engine()->addSubtitleText(text, title);
        done();
    });
}

void ServerVideoPlayerPage::sendReport(PlaybackReports::Kind kind)
{
    const PlaybackReports::Report report{currentItem().id.value_or(QString()), m_playSessionId, m_lastPositionMs};
    QList<HttpCall> &pending = pendingReports();
    pending.removeIf([](const HttpCall &c) { return !c.isRunning(); });
    QPointer<ServerVideoPlayerPage> self(this);
    // Screens that show resume points reload them once the server has the stop, not before.
    std::optional<MediaUserDataEvent> changed;
    if (kind == PlaybackReports::Kind::Stop)
        changed = m_api.userDataEvent(MediaUserDataEvent::Kind::Played, report.itemId);
    pending.append(m_api.report(kind, report, reportContext(), [self, changed](const MediaServerApi::Outcome &outcome, bool) {
        if (changed && outcome.failure != MediaServerApi::Failure::Cancelled)
            eventBus().fire(*changed);
        if (self && !self->m_closed && outcome.failure == MediaServerApi::Failure::SessionEnded)
            self->sessionEnded();
    }));
}

void ServerVideoPlayerPage::sessionEnded()
{
    // Once per ended session: the reports that follow meet it too.
    if (m_sessionEnded)
        return;
    m_sessionEnded = true;
    m_progress->stop();
    engine()->pause();
    ServerSession::ended(this, m_api.source(), [this] { reopen(); });
}

void ServerVideoPlayerPage::reopen()
{
    m_sessionEnded = false;
    ++m_generation;
    std::optional<qint64> at;
    if (m_itemStart)
        at = qint64(*m_itemStart * 1000.0);
    if (m_lastPositionMs > 0)
        at = m_lastPositionMs;
    _getMediaSource([this, at] { openCurrent(at); });
}

void ServerVideoPlayerPage::_updateStartPlay()
{
    m_reported = true;
    sendReport(PlaybackReports::Kind::Start);
}

void ServerVideoPlayerPage::_updateProgress()
{
    sendReport(PlaybackReports::Kind::Progress);
}

void ServerVideoPlayerPage::_updateStoped()
{
    m_reported = false;
    sendReport(PlaybackReports::Kind::Stop);
}

void ServerVideoPlayerPage::flushReports(int ms)
{
    QList<HttpCall> &pending = pendingReports();
    auto running = [&pending] {
        pending.removeIf([](const HttpCall &c) { return !c.isRunning(); });
        return !pending.isEmpty();
    };
    if (!running())
        return;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!running() || clock.elapsed() >= ms)
            loop.quit();
    });
    tick.start(10);
    loop.exec();
}
