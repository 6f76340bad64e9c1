#pragma once

#include "core/MediaSegments.h"
#include "core/MediaServerApi.h"
#include "core/Trickplay.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class FocusButton;
class QTimer;
class SeekPreview;
class VideoPlayerPage;

// What the media-server player shows beside the picture where the server offers it: a
// "Skip intro" / "Skip recap" / "Skip credits" button while such a segment plays, and the
// picture of the target position while the viewer seeks.
//
// The segments and the thumbnails' description are asked for when an item is resolved, beside
// its playback information, and never hold up its first picture. The button shows in the
// bottom-right corner as playback enters a segment, with the keys on it when the controls are
// hidden, so one Select skips to the segment's end (credits that run to the end of the item:
// to the next episode's countdown when there is one, else the item ends); it goes by itself
// after skipShownMs, and Back hides it. A kind set to skip in the settings
// (MediaSegments::skipChoiceKey) is skipped at once, without a button.
// Thumbnails come as Jellyfin tile images through the image cache, or as Emby's BIF archive
// (fetched once per item, at the first seek); a thumbnail not (yet) there leaves the time
// alone in the box. Everything here ends with the page: requests and images belong to it.
class ServerPlayerExtras final : public QObject {
    Q_OBJECT
public:
    static constexpr int skipShownMs = 8000;

    // What the server offers, by its version.
    struct Offers {
        bool segments = false;    // Jellyfin's segment list, or Emby's chapter markers
        bool thumbnails = false;  // Jellyfin's tile images, or Emby's BIF archive
    };

    // page: the player that shows the layers (it adds and places them); toEnd: leaves the item
    // as if it had played to its end.
    ServerPlayerExtras(VideoPlayerPage *page, std::function<void()> toEnd);

    FocusButton *skipButton() const { return m_skip; }
    SeekPreview *preview() const { return m_preview; }

    // A new item resolves: what the last one had goes, and what the server offers for this one
    // is asked for.
    void startItem(const MediaServerApi &api, const QString &itemId, const Offers &offers);
    // The item is left: nothing of it shows any more.
    void clear();

    // Redraws the seek picture from the page's time display.
    void renderPreview();
    // Places the button and sizes the picture box in the play area.
    void layout(const QRect &area);
    // Back while the button shows: hides it (true), else false.
    bool dismiss();

    // For tests.
    const QList<MediaSegments::Segment> &segments() const { return m_watch.segments(); }
    std::optional<Trickplay::Info> trickplay() const { return m_trickplay; }
    bool skipShown() const;

private:
    void onPosition(qint64 positionMs);
    void offer(const MediaSegments::Segment &segment);
    void skip();
    void hideSkip();
    // The picture of positionMs if it is at hand; otherwise starts fetching it and gives none.
    QImage thumbnailAt(qint64 positionMs);
    QImage tileCell(qint64 positionMs);
    QImage bifImage(qint64 positionMs);
    void placePreview();

    VideoPlayerPage *m_page;
    std::function<void()> m_toEnd;
    FocusButton *m_skip;
    SeekPreview *m_preview;
    QTimer *m_skipTimer;
    QRect m_area;

    // Changes with every item: replies of an earlier one are dropped.
    int m_generation = 0;
    std::optional<MediaServerApi> m_api;
    QString m_itemId;
    Offers m_offers;
    MediaSegments::Watch m_watch;
    std::optional<MediaSegments::Segment> m_offered;
    std::optional<Trickplay::Info> m_trickplay;
    QString m_mediaSourceId;
    QSet<int> m_loadingTiles;
    QSet<int> m_missingTiles;
    enum class Bif { NotAsked, Loading, Loaded, Missing };
    Bif m_bifState = Bif::NotAsked;
    std::shared_ptr<Trickplay::BifArchive> m_bif;
};
