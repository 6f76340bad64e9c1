#include "media_server/ServerVideoPlayerPage.h"

#include "controls/FocusButton.h"
#include "core/ServerFeaturesCache.h"
#include "media_server/NextUpCard.h"
#include "media_server/ServerPlayerExtras.h"
#include "media_server/ServerSession.h"
#include "player/SeekPreview.h"
#include "tool/Units.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

struct ServerVideoPlayerPage::InfoAhead {
    QObject context;   // the request ends with it
    QString itemId;
    bool taken = false;
    std::optional<std::pair<MediaServerApi::Outcome, MediaItemReader::PlaybackInfo>> answer;
    MediaServerApi::Handler<MediaItemReader::PlaybackInfo> waiting;
};

namespace {

std::unique_ptr<ServerVideoPlayerPage::InfoAhead> askAhead(const ServerPlayback &playback)
{
    auto ahead = std::make_unique<ServerVideoPlayerPage::InfoAhead>();
    ahead->itemId = playback.item.id.value_or(QString());
    MediaServerApi(playback.source)
        .playbackInfo(ahead->itemId, &ahead->context,
                      [a = ahead.get()](const MediaServerApi::Outcome &outcome, const MediaItemReader::PlaybackInfo &info) {
                          if (a->waiting)
                              std::exchange(a->waiting, {})(outcome, info);
                          else
                              a->answer.emplace(outcome, info);
                      });
    return ahead;
}

} // namespace

// The server is asked first of all: the engine and the page are built while the answer is on
// its way.
ServerVideoPlayerPage::ServerVideoPlayerPage(const ServerPlayback &playback, PlaybackReportQueue *reports,
                                             int intervalMs, QWidget *parent)
    : ServerVideoPlayerPage(askAhead(playback), playback, reports, intervalMs, parent)
{
}

ServerVideoPlayerPage::ServerVideoPlayerPage(std::unique_ptr<InfoAhead> ahead, const ServerPlayback &playback,
                                             PlaybackReportQueue *reports, int intervalMs, QWidget *parent)
    : VideoPlayerPage(MediaEngine::Tuning::MediaServer, parent)
    , m_api(playback.source)
    , m_ahead(std::move(ahead))
    , m_reports(reports)
    , m_played(playback.played)
    , m_title(playback.title)
    , m_startMs(playback.startMs)
    , m_progress(new QTimer(this))
    , m_nextCard(new NextUpCard)
{
    setObjectName(QStringLiteral("ServerVideoPlayerPage"));
    setShowsBuffering(true);
    addLayer(m_nextCard);
    m_nextCard->hide();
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
    m_extras = new ServerPlayerExtras(this, [this] { skipToEnd(); });
    addLayer(m_extras->skipButton());
    addLayer(m_extras->preview());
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
        if (m_reports)
            m_reports->flush(quitFlushMs);
    });
    render();
    startPlayback();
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
    return m_title ? *m_title : titleOf(currentItem(), currentIndex());
}

QString ServerVideoPlayerPage::unplayableText() const
{
    return tr("This video cannot be played");
}

void ServerVideoPlayerPage::_initAll()
{
    focusVideo();
}

void ServerVideoPlayerPage::startPlayback()
{
    m_localSessionId = PlaybackReports::newPlaySessionId();
    m_playSessionId = m_localSessionId;
    // Every position as it is, the beginning too: a seek back to 0:00 is where the user is.
    connect(engine(), &MediaEngine::positionChanged, this,
            [this](std::chrono::milliseconds position) {
        m_lastPositionMs = position.count();
        followCountdown(position.count());
    });
    openAt(m_startMs);
}

void ServerVideoPlayerPage::openAt(std::optional<qint64> startMs)
{
    openCurrent(startMs && *startMs > 0 ? std::optional<double>(double(*startMs) / 1000.0) : std::nullopt);
}

void ServerVideoPlayerPage::resolve(Resolved done)
{
    const int generation = this->generation();
    // Segments and thumbnails are asked for beside the playback information, never before it.
    m_extras->startItem(m_api, currentItem().id.value_or(QString()), extrasOffered());
    auto answered = [this, generation, done = std::move(done)](const MediaServerApi::Outcome &outcome,
                                                               const MediaItemReader::PlaybackInfo &info) {
        if (generation != this->generation())
            return;
        if (outcome.failure == MediaServerApi::Failure::Cancelled) {
            done(std::nullopt, QString());
            return;
        }
        // Nothing is opened without the server's word: the reason shows in place of the
        // picture, and a session the server ended is signed in again.
        if (!outcome.ok()) {
            done(std::nullopt, outcome.reason);
            if (outcome.failure == MediaServerApi::Failure::SessionEnded)
                sessionEnded();
            return;
        }
        Item item = currentItem();
        m_api.completePlayback(info, item);
        // The server's session when it named one, else this player's own.
        m_playSessionId = info.playSessionId.value_or(m_localSessionId);
        // Until the engine reports, playback is where it starts: the start report says so.
        const auto start = startSeconds();
        m_lastPositionMs = start ? std::llround(*start * 1000.0) : 0;
        done(Playable{item, engineHeaders(m_api.streamHeader()), m_api.headers()}, QString());
    };
    const QString itemId = currentItem().id.value_or(QString());
    // The answer asked for ahead serves the first open of that item; any later one asks anew.
    if (m_ahead && !m_ahead->taken && m_ahead->itemId == itemId) {
        m_ahead->taken = true;
        if (m_ahead->answer)
            answered(m_ahead->answer->first, m_ahead->answer->second);
        else
            m_ahead->waiting = std::move(answered);
        return;
    }
    m_api.playbackInfo(itemId, this, std::move(answered));
}

void ServerVideoPlayerPage::onOpened()
{
    // Opened again after a new sign-in: the item was reported started.
    if (!m_reported)
        _updateStartPlay();
    m_progress->start();
    askNextEpisode();
}

void ServerVideoPlayerPage::onLeavingItem(bool finished)
{
    leaveCurrent(finished);
    m_progress->stop();
    m_extras->clear();
    // The previous item goes at once: nothing of it is reported as the next one's position.
    engine()->stop();
    m_lastPositionMs = 0;
    m_itemStart.reset();
    m_title.reset();
    m_next.reset();
    m_nextDismissed = false;
    m_nextCard->hide();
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

void ServerVideoPlayerPage::sendReport(PlaybackReports::Kind kind)
{
    if (!m_reports)
        return;
    const PlaybackReports::Report report{currentItem().id.value_or(QString()), m_playSessionId, m_lastPositionMs};
    QPointer<ServerVideoPlayerPage> self(this);
    // The opener shows the new resume point once the server has the stop, not before.
    std::function<void(const PlaybackResult &)> played;
    if (kind == PlaybackReports::Kind::Stop)
        played = m_played;
    const PlaybackResult result{report.itemId, report.positionMs};
    m_reports->send(m_api, kind, report, [self, played, result](const MediaServerApi::Outcome &outcome, bool) {
        if (played && outcome.failure != MediaServerApi::Failure::Cancelled)
            played(result);
        if (self && !self->m_closed && outcome.failure == MediaServerApi::Failure::SessionEnded)
            self->sessionEnded();
    });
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
    std::optional<qint64> at;
    if (m_itemStart)
        at = qint64(*m_itemStart * 1000.0);
    if (m_lastPositionMs > 0)
        at = m_lastPositionMs;
    openAt(at);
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

void ServerVideoPlayerPage::renderTime()
{
    VideoPlayerPage::renderTime();
    if (m_extras)
        m_extras->renderPreview();
}

void ServerVideoPlayerPage::askNextEpisode()
{
    const Item &item = currentItem();
    if (item.type != u"Episode"_s || item.seriesId.value_or(QString()).isEmpty())
        return;
    const int generation = this->generation();
    m_api.nextEpisode(*item.seriesId, item.id.value_or(QString()), this,
                      [this, generation](const MediaServerApi::Outcome &outcome, const std::optional<Item> &next) {
        // A failure leaves the list's order to decide what follows.
        if (generation != this->generation() || !outcome.ok() || !next)
            return;
        m_next = next;
        const QString id = next->id.value_or(QString());
        const QString tag = next->image.value_or(QString());
        m_nextCard->setEpisode(next->name.value_or(QString()),
                               tag.isEmpty() ? QUrl() : QUrl(m_api.imageUrl(id, MediaServerApi::Image::Primary, tag, 400)),
                               m_api.headers());
        followCountdown(m_lastPositionMs);
    });
}

void ServerVideoPlayerPage::followCountdown(qint64 positionMs)
{
    const auto duration = engine()->duration();
    const qint64 left = duration ? duration->count() - positionMs : -1;
    // A clip shorter than two countdowns moves on at its end without a card over all of it.
    if (!m_next || m_nextDismissed || !duration || duration->count() < 2 * countdownMs || left > countdownMs || left < 0) {
        m_nextCard->hide();
        return;
    }
    m_nextCard->setSeconds(int((left + 999) / 1000));
    m_nextCard->setActive(!overlayShown());
    if (!m_nextCard->isVisible()) {
        m_nextCard->show();
        m_nextCard->raise();
    }
}

bool ServerVideoPlayerPage::countingDown() const
{
    return m_nextCard->isVisible() && !overlayShown();
}

void ServerVideoPlayerPage::onCompleted()
{
    if (m_next && !m_nextDismissed) {
        playNextEpisode();
        return;
    }
    // Back hid the card: the credits played to their end, and the player leaves.
    if (m_nextDismissed) {
        leave();
        return;
    }
    VideoPlayerPage::onCompleted();
}

void ServerVideoPlayerPage::playNextEpisode()
{
    if (!m_next)
        return;
    const Item next = *m_next;
    // The stop report of this episode goes first (the queue keeps the order).
    onLeavingItem(true);
    QList<Item> list = items();
    int index = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).id == next.id)
            index = i;
    }
    // An episode of another season joins the list after this one.
    if (index < 0) {
        list.insert(currentIndex() + 1, next);
        index = currentIndex() + 1;
        setItems(list, currentIndex());
    }
    setCurrentIndex(index);
    render();
    openCurrent(std::nullopt);
    focusVideo();
}

void ServerVideoPlayerPage::layoutLayers(const QRect &area)
{
    VideoPlayerPage::layoutLayers(area);
    if (m_extras)
        m_extras->layout(area);
    const auto &u = units();
    m_nextCard->applyUnits();
    const QSize size(u.w(240), u.h(50));
    m_nextCard->setGeometry(area.width() - size.width() - u.w(12), area.height() - size.height() - u.h(54),
                            size.width(), size.height());
}

void ServerVideoPlayerPage::keyPressEvent(QKeyEvent *event)
{
    if (countingDown() && FocusButton::isActivateKey(event->key())) {
        event->accept();
        if (!event->isAutoRepeat())
            m_selectDown = true;
        return;
    }
    VideoPlayerPage::keyPressEvent(event);
}

void ServerVideoPlayerPage::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (countingDown() && !event->isAutoRepeat()) {
        if (FocusButton::isActivateKey(key) && m_selectDown) {
            m_selectDown = false;
            event->accept();
            playNextEpisode();
            return;
        }
        if (key == Qt::Key_Escape || key == Qt::Key_Back) {
            // The credits go on; at their end the player leaves.
            event->accept();
            m_nextDismissed = true;
            m_nextCard->hide();
            return;
        }
    }
    m_selectDown = false;
    // Back hides the skip button first; the player stays.
    if (!event->isAutoRepeat() && (key == Qt::Key_Escape || key == Qt::Key_Back) && !overlayShown()
        && m_extras->dismiss()) {
        event->accept();
        return;
    }
    VideoPlayerPage::keyReleaseEvent(event);
}

ServerPlayerExtras::Offers ServerVideoPlayerPage::extrasOffered()
{
    // Normally known by now (the movie home asks as it opens); until it is, an item plays
    // without them and the answer serves the items after it.
    const QString address = m_api.source().networkAddress.value_or(QString());
    const auto features = ServerFeaturesCache::known(address);
    if (!features) {
        ServerFeaturesCache::whenKnown(address, m_api.dialect(), this,
                                       [](const ServerFeatures &) {});
        return {};
    }
    const bool jellyfin = m_api.dialect() == MediaServerDialect::Jellyfin;
    return {jellyfin ? features->mediaSegments : features->chapterMarkers, features->trickplay};
}

void ServerVideoPlayerPage::skipToEnd()
{
    const auto duration = engine()->duration();
    if (m_next && !m_nextDismissed && duration && duration->count() > countdownMs) {
        // The countdown card takes over: Select plays the next episode, Back stays.
        const qint64 countdownStart = duration->count() - countdownMs;
        if (m_lastPositionMs < countdownStart)
            engine()->seek(double(countdownStart) / 1000.0);
        followCountdown(std::max(m_lastPositionMs, countdownStart));
        return;
    }
    onCompleted();
}
