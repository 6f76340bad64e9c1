/*
 * Drives the skip button and the seek thumbnail for the server player. startItem clears the
 * previous item, then asks the server for segments and, for Jellyfin, the trickplay description.
 * Every asynchronous reply compares the generation it captured with m_generation, so a late reply
 * for an item already left does nothing. Engine positions feed the segment watch, which offers the
 * button or skips at once by the stored choice; the single-shot timer and hideSkip take the button
 * away again. renderPreview fetches thumbnails lazily, Jellyfin tiles one by one through the image
 * cache or Emby's BIF archive once, and redraws itself as each arrives.
 */
#include "media_server/ServerPlayerExtras.h"

#include "controls/FocusButton.h"
#include "controls/ImageCache.h"
#include "controls/Navigator.h"
#include "controls/Theme.h"
#include "player/ProgressSlider.h"
#include "player/SeekPreview.h"
#include "player/VideoPlayerPage.h"
#include "tool/Global.h"
#include "tool/SettingsStore.h"
#include "tool/Units.h"

#include <QPainter>
#include <QTimer>

namespace {

// The skip button: white text on a dark box in the corner, blue with the keys on it.
class SkipButton final : public FocusButton {
public:
    using FocusButton::FocusButton;

protected:
    // The corner radius is a sixth of the height, so a 26 px button gets about 4.3 px, and the box
    // is inset 1 px so the 1.5 px border is not clipped at the widget's edge.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
        p.setBrush(highlighted() ? Theme::focusBlue : QColor(0, 0, 0, 170));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 6.0, height() / 6.0);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// With no settings store, or nothing stored for the key, an empty string reaches choiceOf, and its
// answer for that decides the default.
MediaSegments::Choice storedChoice(MediaSegments::Kind kind)
{
    const auto &store = Global::instance().pref;
    return MediaSegments::choiceOf(store ? store->text(MediaSegments::skipChoiceKey(kind)).value_or(QString()) : QString());
}

} // namespace

// The button and the preview get no parent here; the page adds them as its layers.
ServerPlayerExtras::ServerPlayerExtras(VideoPlayerPage *page, std::function<void()> toEnd)
    : QObject(page)
    , m_page(page)
    , m_toEnd(std::move(toEnd))
    , m_skip(new SkipButton)
    , m_preview(new SeekPreview)
    , m_skipTimer(new QTimer(this))
{
    m_skip->setObjectName(QStringLiteral("skipButton"));
    m_skip->hide();
    m_preview->hide();
    m_skipTimer->setSingleShot(true);
    m_skipTimer->setInterval(skipShownMs);
    connect(m_skipTimer, &QTimer::timeout, this, &ServerPlayerExtras::hideSkip);
    connect(m_skip, &QAbstractButton::clicked, this, &ServerPlayerExtras::skip);
    connect(page->engine(), &MediaEngine::positionChanged, this,
            [this](std::chrono::milliseconds position) { onPosition(position.count()); });
}

void ServerPlayerExtras::clear()
{
    // Bumping the generation first makes every pending segments, trickplay, tile and BIF callback
    // drop its reply.
    ++m_generation;
    m_api.reset();
    m_itemId.clear();
    m_offers = {};
    m_watch.reset();
    m_trickplay.reset();
    m_loadingTiles.clear();
    m_missingTiles.clear();
    // Back to NotAsked, so the next item fetches its own archive at its first seek.
    m_bifState = Bif::NotAsked;
    m_bif.reset();
    // hideSkip also stops the timer and forgets the offered segment.
    hideSkip();
    m_preview->hide();
}

void ServerPlayerExtras::startItem(const MediaServerApi &api, const QString &itemId, const Offers &offers)
{
    clear();
    m_api = api;
    m_itemId = itemId;
    m_offers = offers;
    // Taken after clear() has bumped it, so it names this item.
    const int generation = m_generation;
    if (offers.segments) {
        api.segments(itemId, this, [this, generation](const MediaServerApi::Outcome &outcome,
                                                      const QList<MediaSegments::Segment> &segments) {
            // A failure leaves the item without buttons: playing it matters more.
            if (generation != m_generation || !outcome.ok())
                return;
            m_watch.reset(segments);
            // Playback may already be inside a segment when the list arrives, so the current
            // position is replayed now instead of waiting for the next change.
            if (const auto position = m_page->engine()->position())
                onPosition(position->count());
        });
    }
    // Emby gets no description here; bifImage fetches its archive at the first seek.
    if (offers.thumbnails && api.dialect() == MediaServerDialect::Jellyfin) {
        api.trickplay(itemId, itemId, this, [this, generation](const MediaServerApi::Outcome &outcome,
                                                               const std::optional<Trickplay::Info> &info) {
            if (generation == m_generation && outcome.ok())
                m_trickplay = info;
        });
    }
}

void ServerPlayerExtras::onPosition(qint64 positionMs)
{
    // The watch takes the position first, so current() below reflects it; only a segment that
    // entered returns is offered, and any position outside all segments hides the button.
    const auto entered = m_watch.entered(positionMs);
    if (!m_watch.current()) {
        hideSkip();
        return;
    }
    if (entered)
        offer(*entered);
}

void ServerPlayerExtras::offer(const MediaSegments::Segment &segment)
{
    // Kept even when skipping at once, because skip() reads it.
    m_offered = segment;
    if (storedChoice(segment.kind) == MediaSegments::Choice::Skip) {
        skip();
        return;
    }
    m_skip->setText(MediaSegments::skipLabel(segment.kind));
    m_skip->show();
    m_skip->raise();
    // The label may have changed, so the width is recomputed against the last area.
    layout(m_area);
    m_skipTimer->start();
    // The keys go to the button only while nothing else has them: the controls hidden and
    // no menu or dialog above the player.
    if (!m_page->overlayShown() && Navigator::instance().focusScope() == m_page)
        m_skip->setFocus(Qt::OtherFocusReason);
}

void ServerPlayerExtras::skip()
{
    // Copied before hideSkip, which resets m_offered.
    const auto segment = m_offered;
    hideSkip();
    if (!segment)
        return;
    const auto duration = m_page->engine()->duration();
    // Credits that run to the end, or end within its last second: the item is over.
    if (!segment->endMs || (duration && *segment->endMs >= duration->count() - 1000)) {
        // With a duration of 3,600,000 ms, a segment ending at 3,599,500 passes 3,599,000, so the
        // item is left instead of seeking.
        m_toEnd();
        return;
    }
    // seek takes seconds.
    m_page->engine()->seek(double(*segment->endMs) / 1000.0);
}

void ServerPlayerExtras::hideSkip()
{
    m_skipTimer->stop();
    m_offered.reset();
    // Already hidden: focus is left where it is.
    if (m_skip->isHidden())
        return;
    // Focus goes back to the page only if the button held it, so hiding never takes it from a
    // menu.
    const bool hadKeys = m_skip->hasFocus();
    m_skip->hide();
    if (hadKeys)
        m_page->setFocus(Qt::OtherFocusReason);
}

bool ServerPlayerExtras::skipShown() const
{
    return !m_skip->isHidden();
}

bool ServerPlayerExtras::dismiss()
{
    if (!skipShown())
        return false;
    hideSkip();
    return true;
}

void ServerPlayerExtras::layout(const QRect &area)
{
    m_area = area;
    const auto &u = units();
    const QFont font = Theme::textFont(u.sp(12), true);
    m_skip->setFont(font);
    // Width is the label's advance plus 24 scaled units of padding.
    const int w = QFontMetrics(font).horizontalAdvance(m_skip->text()) + u.w(24);
    const int h = u.sp(26);
    // Above where the controls' bottom strip shows, so that both can be seen at once.
    m_skip->setGeometry(area.width() - u.w(16) - w, area.height() - u.sp(48) - u.h(16) - h, w, h);
    m_preview->setTextPixelSize(u.sp(11));
    placePreview();
}

void ServerPlayerExtras::renderPreview()
{
    const SeekTimeline &timeline = m_page->timeline();
    // Only an item with thumbnails shows the box (a missing one leaves the time alone in it).
    const bool pictures = m_api && m_offers.thumbnails
        && (m_api->dialect() == MediaServerDialect::Jellyfin ? m_trickplay.has_value() : m_bifState != Bif::Missing);
    if (!pictures || !timeline.seeking() || !m_page->overlayShown()) {
        m_preview->hide();
        return;
    }
    m_preview->setTime(timeline.positionText());
    // Seconds are truncated before turning into milliseconds.
    m_preview->setImage(thumbnailAt(qint64(timeline.positionSeconds()) * 1000));
    placePreview();
    m_preview->show();
    m_preview->raise();
}

void ServerPlayerExtras::placePreview()
{
    const ProgressSlider *bar = m_page->progressBar();
    // Nothing to place until layout has given an area and the page has a bar.
    if (!bar || m_area.isEmpty())
        return;
    const QSize size = m_preview->sizeFor(units().w(112));
    const QPoint barTop = bar->mapTo(m_page->playArea(), QPoint(0, 0));
    const int centre = barTop.x() + int(bar->width() * m_page->timeline().progress());
    // Centred over the bar's progress point, clamped inside the area: width 1920, box 224, centre
    // 50 gives clamp(-62, 0, 1696) = 0.
    const int x = std::clamp(centre - size.width() / 2, 0, std::max(0, m_area.width() - size.width()));
    // Six units above the bar's top, never above the area's top.
    const int y = std::max(0, barTop.y() - size.height() - units().h(6));
    m_preview->setGeometry(x, y, size.width(), size.height());
}

QImage ServerPlayerExtras::thumbnailAt(qint64 positionMs)
{
    if (!m_api)
        return {};
    if (m_api->dialect() == MediaServerDialect::Jellyfin)
        return tileCell(positionMs);
    return bifImage(positionMs);
}

QImage ServerPlayerExtras::tileCell(qint64 positionMs)
{
    if (!m_trickplay)
        return {};
    const Trickplay::Cell cell = Trickplay::cellAt(*m_trickplay, positionMs);
    if (m_missingTiles.contains(cell.tile))
        return {};
    const QUrl url(m_api->trickplayTileUrl(m_itemId, m_trickplay->mediaSourceId, m_trickplay->width, cell.tile));
    // A null image means the tile is not in the cache yet.
    const QImage tile = ImageCache::instance().cached(url, QSize());
    if (!tile.isNull())
        return tile.copy(cell.x, cell.y, cell.width, cell.height);
    // One request per tile, however many seeks ask for it meanwhile.
    if (m_loadingTiles.contains(cell.tile))
        return {};
    m_loadingTiles.insert(cell.tile);
    const int generation = m_generation;
    const int index = cell.tile;
    ImageCache::instance().load(url, m_api->headers(), QSize(), this, [this, generation, index](const QImage &image) {
        if (generation != m_generation)
            return;
        m_loadingTiles.remove(index);
        // A tile that does not come is not asked for again for this item.
        if (image.isNull())
            m_missingTiles.insert(index);
        // Redraws so the picture appears if the viewer is still seeking.
        renderPreview();
    });
    return {};
}

QImage ServerPlayerExtras::bifImage(qint64 positionMs)
{
    switch (m_bifState) {
    // The archive gives JPEG bytes for the position.
    case Bif::Loaded: return QImage::fromData(m_bif->imageAt(positionMs), "JPEG");
    case Bif::Loading:
    case Bif::Missing: return {};
    case Bif::NotAsked: break;
    }
    // Set before the request, so seeks while it runs do not ask again.
    m_bifState = Bif::Loading;
    const int generation = m_generation;
    m_api->bif(m_itemId, Trickplay::preferredWidth, this,
               [this, generation](const MediaServerApi::Outcome &outcome,
                                  const std::shared_ptr<Trickplay::BifArchive> &archive) {
        if (generation != m_generation)
            return;
        m_bif = archive;
        // A failure or a null archive is Missing: renderPreview then hides the box, and no further
        // request is made for this item.
        m_bifState = outcome.ok() && archive ? Bif::Loaded : Bif::Missing;
        renderPreview();
    });
    return {};
}
