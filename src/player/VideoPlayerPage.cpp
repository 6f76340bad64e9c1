/*
 * Builds the video player page. A top strip holds the title and a full-screen button; a bottom
 * strip holds the progress bar, seek and play buttons, six menu buttons and the time. Both lie
 * over the video view that the base page supplies. openCurrent() resolves the current item, opens
 * its URL in the engine, loads the first subtitle and then reads the tracks after a delay.
 * m_generation is bumped on each open, so late callbacks for an earlier item are dropped.
 * m_resolving, m_opening and m_seeking feed renderSpinner(). Keys reveal and navigate the overlay,
 * and menu choices change the episode, speed, subtitle or audio track.
 */
#include "player/VideoPlayerPage.h"

#include "controls/FocusButton.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/Theme.h"
#include "core/MediaItemReader.h"
#include "player/ChoiceMenu.h"
#include "player/ProgressSlider.h"
#include "player/VideoView.h"
#include "state/TitleBarStateModel.h"
#include "tool/HttpClient.h"
#include "tool/StepTrace.h"
#include "tool/SubtitleText.h"
#include "tool/Units.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A strip of the overlay: black at 60 % behind its controls.
class Strip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // 153 of 255 gives the 60 % black.
        p.fillRect(rect(), QColor(0, 0, 0, 153));
    }
};

QString rateText(double rate)
{
    // One decimal and an x: 1.5 shows as "1.5x" and 2 as "2.0x".
    return QString::number(rate, 'f', 1) + u'x';
}

} // namespace

VideoPlayerPage::VideoPlayerPage(MediaEngine::Tuning tuning, QWidget *parent)
    : PlayerPage(tuning, parent)
{
    buildOverlay();
    view()->setEngine(engine());
    // A full-screen change redraws, so the exit button follows the window state.
    connect(&TitleBarStateModel::instance(), &TitleBarStateModel::changed, this, &VideoPlayerPage::render);
    followDuration();
    units().apply(this, [this] { placeSubtitle(); });
    render();
}

VideoPlayerPage::~VideoPlayerPage() = default;

void VideoPlayerPage::buildOverlay()
{
    m_top = new Strip;
    m_top->setObjectName(QStringLiteral("overlayTop"));
    m_title = new QLabel(m_top);
    m_title->setObjectName(QStringLiteral("overlayTitle"));
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_fullScreen = new IconButton(Icons::fullscreenExit, m_top);
    m_fullScreen->setObjectName(QStringLiteral("overlayFullScreen"));
    m_fullScreen->setAccessibleName(tr("Full screen"));
    connect(m_fullScreen, &QAbstractButton::clicked, this, &VideoPlayerPage::toggleFullScreen);

    m_bottom = new Strip;
    m_bottom->setObjectName(QStringLiteral("overlayBottom"));
    m_progress = new ProgressSlider(m_bottom);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    connectProgressBar(m_progress);

    m_backward = new IconButton(Icons::doubleArrowLeft, m_bottom);
    m_backward->setObjectName(QStringLiteral("backwardButton"));
    m_backward->setAccessibleName(tr("Back 15 seconds"));
    // Both seek buttons go through step() with autoRepeat false, the same path the arrow keys
    // take.
    connect(m_backward, &QAbstractButton::clicked, this, [this] { step(-1, false); });
    m_play = new IconButton(Icons::pause, m_bottom);
    m_play->setObjectName(QStringLiteral("playButton"));
    setPlayButton(m_play);
    m_forward = new IconButton(Icons::doubleArrowRight, m_bottom);
    m_forward->setObjectName(QStringLiteral("forwardButton"));
    m_forward->setAccessibleName(tr("Forward 15 seconds"));
    connect(m_forward, &QAbstractButton::clicked, this, [this] { step(1, false); });

    // Button i opens MenuKind(i), so this list must follow MenuKind's order, Episodes first
    // through PassThrough sixth.
    const QStringList labels{tr("Episodes"), tr("Resolution"), tr("Speed"),
                             tr("Subtitles"), tr("Audios"), tr("PassThrough")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new FocusButton(m_bottom);
        button->setText(labels.at(i));
        button->setAccessibleName(labels.at(i));
        button->setObjectName(QStringLiteral("menuButton%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { openMenu(MenuKind(i)); });
        m_menuButtons << button;
    }
    m_time = new QLabel(m_bottom);
    m_time->setObjectName(QStringLiteral("timeText"));
    m_time->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Both strips go to the base page as layers; layoutLayers() places them.
    addLayer(m_top);
    addLayer(m_bottom);
}

QString VideoPlayerPage::titleText() const
{
    return m_title->text();
}

QString VideoPlayerPage::timeText() const
{
    return m_time->text();
}

void VideoPlayerPage::setItems(const QList<Item> &items, int index)
{
    m_items = items;
    // An out-of-range index is clamped; with no items it becomes 0.
    m_index = std::clamp(index, 0, std::max(0, int(items.size()) - 1));
}

void VideoPlayerPage::setCurrentIndex(int index)
{
    // Unlike setItems(), this does not clamp. Every caller here has already checked the index
    // against m_items.
    m_index = index;
    // Nothing of the previous item stays on show, and a seek it asked for is dropped.
    resetTimeline();
    emit mediaChanged();
}

QString VideoPlayerPage::mediaTitle() const
{
    // An empty list gives an empty title, as in render().
    return m_items.isEmpty() ? QString() : overlayTitle();
}

void VideoPlayerPage::connectPlayback()
{
    // The connections are made once, on the first open, so later opens do not attach duplicate
    // handlers.
    if (m_connected)
        return;
    m_connected = true;
    connectEngine();
    connect(engine(), &MediaEngine::playingChanged, this, [this](bool playing) {
        // Playback starting ends the opening phase; a pause leaves the flags as they are.
        if (playing) {
            m_opening = false;
            renderSpinner();
        }
    });
    // An error clears both opening and seeking, so the spinner cannot stay up waiting for either.
    connect(engine(), &MediaEngine::errorOccurred, this, [this](const QString &) {
        m_opening = false;
        m_seeking = false;
        renderSpinner();
    });
    connect(engine(), &MediaEngine::waitingForDataChanged, this, &VideoPlayerPage::renderSpinner);
}

void VideoPlayerPage::renderSpinner()
{
    // Buffering counts only when m_showsBuffering is set. A pending seek shows the spinner even
    // before the engine reports waiting. Resolving and opening always show it.
    const bool buffering = m_showsBuffering && (m_seeking || (engine()->isOpened() && engine()->isWaitingForData()));
    setSpinnerShown(m_resolving || m_opening || buffering);
}

void VideoPlayerPage::onSeeking(bool seeking)
{
    m_seeking = seeking;
    renderSpinner();
}

void VideoPlayerPage::openCurrent(std::optional<double> startSeconds)
{
    connectPlayback();
    // Each open takes a new generation. The resolve answer and subtitle fetches compare against it
    // and drop results meant for an older item.
    const int generation = ++m_generation;
    // The start point is kept on the page and read only after the resolve answers.
    m_start = startSeconds;
    m_resolving = true;
    setMessage(QString());
    renderSpinner();
    StepTrace::mark("player: resolve");
    resolve([this, generation](const std::optional<Playable> &playable, const QString &reason) {
        if (generation != m_generation)
            return;
        StepTrace::mark("player: resolved");
        m_resolving = false;
        renderSpinner();
        if (!playable) {
            // An empty reason leaves no message and no refocus.
            if (!reason.isEmpty()) {
                setMessage(reason);
                render();
                focusVideo();
            }
            return;
        }
        updateCurrentItem(playable->item);
        m_subtitleHeaders = playable->subtitleHeaders;
        const QString url = playable->item.url.value_or(QString());
        // A resolved item without a URL is reported as unplayable.
        if (url.isEmpty()) {
            setMessage(unplayableText());
            render();
            focusVideo();
            return;
        }
        m_opening = true;
        renderSpinner();
        // The subtitle is added once the item is loaded: the engine attaches subtitles to the
        // file playing.
        engine()->open(url, playable->headers, m_start, this,
                       [this](MediaEngine::OpenOutcome outcome, const QString &) { opened(outcome); });
        render();
        focusVideo();
    });
}

void VideoPlayerPage::opened(MediaEngine::OpenOutcome outcome)
{
    // A superseded outcome returns at once, leaving m_opening and the spinner untouched.
    if (outcome == MediaEngine::OpenOutcome::Superseded)
        return;
    m_opening = false;
    renderSpinner();
    // On failure the message is set before render() draws, and the page still refocuses before
    // returning.
    if (outcome == MediaEngine::OpenOutcome::Failed)
        setMessage(unplayableText());
    render();
    focusVideo();
    if (outcome == MediaEngine::OpenOutcome::Failed)
        return;
    onOpened();
    // The track read is scheduled only once the first subtitle has been handed to the engine or
    // given up.
    loadFirstSubtitle([this] { readTracksLater(); });
}

void VideoPlayerPage::_selectMedia(int index)
{
    // The item being left is reported with false here; onCompleted() passes true for an item that
    // ended.
    onLeavingItem(false);
    setCurrentIndex(index);
    render();
    // An entry chosen from the list resumes at its own saved point, as on a detail page.
    const auto startMs = MediaItemReader::startPositionMs(currentItem().playbackPositionTicks);
    openCurrent(startMs ? std::optional<double>(double(*startMs) / 1000.0) : std::nullopt);
}

void VideoPlayerPage::onCompleted()
{
    // After the last item the page closes instead of wrapping around.
    if (m_index + 1 >= m_items.size()) {
        leave();
        return;
    }
    // The next one after an ending plays from its beginning.
    onLeavingItem(true);
    setCurrentIndex(m_index + 1);
    render();
    openCurrent(std::nullopt);
}

void VideoPlayerPage::loadFirstSubtitle(std::function<void()> done)
{
    const QList<JSubtitle> &subtitles = currentItem().subtitles;
    if (subtitles.isEmpty()) {
        done();
        return;
    }
    // Only the first listed subtitle loads on open; the others load when chosen from the menu.
    _setCustomSubtitle(subtitles.first().url, std::move(done));
}

// A text subtitle in a legacy encoding, decoded as a downloaded one is: the engine would read
// bytes it cannot place as Latin-1. UTF-8 files, and formats that are not plain text (a
// VobSub .sub), go to the engine as they are (nothing).
std::optional<QString> VideoPlayerPage::localSubtitleText(const QString &path)
{
    static const QStringList textSuffixes{QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("ssa"),
                                          QStringLiteral("vtt")};
    if (!textSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most maxBytes are read; _setCustomSubtitle() has already refused larger local files.
    const QByteArray bytes = file.read(SubtitleText::maxBytes);
    if (SubtitleText::detectEncoding(bytes) == QLatin1String("utf-8"))
        return std::nullopt;
    return SubtitleText::decode(bytes);
}

void VideoPlayerPage::_setCustomSubtitle(const QString &location, std::function<void()> done)
{
    const QString title = subtitleTitle(location);
    if (!location.contains(QLatin1String("http://")) && !location.contains(QLatin1String("https://"))) {
        const QUrl url(location);
        // A file URL becomes a local path; any other text is used as a path unchanged.
        const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : location);
        // A local file over the bound is not added, and the subtitle selection falls back to index
        // 0.
        if (file.size() > SubtitleText::maxBytes) {
            clearSubtitleSelection();
        } else if (const auto text = localSubtitleText(file.filePath())) {
            engine()->addSubtitleText(*text, title);
        } else {
            engine()->addSubtitle(location, title);
        }
        // done runs synchronously on every local branch, including the oversized one.
        done();
        return;
    }
    // The generation is captured now and compared when the reply arrives.
    const int generation = m_generation;
    fetchSubtitleText(location, m_subtitleHeaders, [this, title, generation, done = std::move(done)](const QString &text) {
        // A subtitle that arrives after the user moved on belongs to the previous item.
        if (!text.isEmpty() && generation == m_generation)
            engine()->addSubtitleText(text, title);
        done();
    });
}

QString VideoPlayerPage::subtitleTitle(const QString &location) const
{
    // Looks up the display title by URL; a location not in the item's list serves as its own
    // title.
    for (const JSubtitle &s : currentItem().subtitles) {
        if (s.url == location)
            return s.displayTitle;
    }
    return location;
}

void VideoPlayerPage::readTracksLater()
{
    // The page is the timer's context object, so the callback does not run once the page is
    // destroyed.
    QTimer::singleShot(trackReadingMs, this, [this] {
        if (m_items.isEmpty())
            return;
        m_tracks = TrackEntries::fill(engine()->audioTracks(), engine()->subtitleTracks(), currentItem().subtitles);
        // No subtitle shows (turned off, or the item's own could not be loaded): "Off" is current.
        m_tracks.subtitlesOff = !m_tracks.subtitles.isEmpty() && engine()->selectedSubtitleTrack() == QLatin1String("no");
    });
}

void VideoPlayerPage::fetchSubtitleText(const QString &location,
                                        const QList<std::pair<QByteArray, QByteArray>> &headers,
                                        std::function<void(const QString &)> done)
{
    // NormalizePathSegments resolves "." and ".." segments in the path before the request is made.
    HttpRequest request = HttpRequest::get(QUrl(location).adjusted(QUrl::NormalizePathSegments));
    for (const auto &[name, value] : headers)
        request.withHeader(name, value);
    // The body goes to a file, so that a subtitle over the bound is given up while it arrives
    // and never held whole in memory.
    auto dir = std::make_shared<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("subtitle"));
    // The progress and finished callbacks share these pointers. This lets the progress callback
    // cancel the call, which is assigned only after download() returns.
    auto tooLarge = std::make_shared<bool>(false);
    auto call = std::make_shared<HttpCall>();
    const auto progress = [call, tooLarge](qint64 received, qint64 total) {
        // A body received or declared over the bound cancels the download, and only once.
        if (!*tooLarge && (received > SubtitleText::maxBytes || total > SubtitleText::maxBytes)) {
            *tooLarge = true;
            call->cancel();
        }
    };
    // Capturing dir keeps the temporary directory and its file alive until the result has been
    // read.
    const auto finished = [this, dir, path, tooLarge, done = std::move(done)](const HttpResult &result) {
        std::optional<QString> text;
        QFile file(path);
        // Only a 200 reply within the bound is read; a cancelled or failed call, or any other
        // status, takes the failure branch.
        if (result.ok() && result.status == 200 && !*tooLarge && dir->isValid() && file.open(QIODevice::ReadOnly)) {
            // Reading one byte past the bound catches a body that grew past it without the
            // progress callback noticing.
            const QByteArray bytes = file.read(SubtitleText::maxBytes + 1);
            if (bytes.size() <= SubtitleText::maxBytes)
                text = SubtitleText::decode(bytes);
        }
        if (!text) {
            // Failure resets the selection and still calls done, with empty text, which the caller
            // above treats as nothing to add.
            clearSubtitleSelection();
            done(QString());
            return;
        }
        done(*text);
    };
    *call = HttpClient::download(request, path, this, progress, finished);
}

void VideoPlayerPage::clearSubtitleSelection()
{
    m_tracks.selectedSubtitle = 0;
}

void VideoPlayerPage::focusVideo()
{
    // A menu or dialog above the player keeps the keys; they come back when it closes.
    if (Navigator::instance().focusScope() != this)
        return;
    // With the overlay hidden, the page itself takes the keys, so arrows and select reach
    // keyPressEvent.
    if (!m_overlayShown) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The controls show: the keys stay on the one that has them, else go to play/pause.
    QWidget *focus = window()->focusWidget();
    // Focus moves to play only when nothing usable has it: no widget, the page itself, a widget
    // outside the page, or a hidden one.
    if (!focus || focus == this || !isAncestorOf(focus) || !focus->isVisible())
        m_play->setFocus(Qt::OtherFocusReason);
}

void VideoPlayerPage::showOverlay(bool shown, QWidget *focus)
{
    m_overlayShown = shown;
    // render() shows or hides the strips before placeSubtitle() measures where the bottom strip
    // is.
    render();
    placeSubtitle();
    if (shown && focus)
        focus->setFocus(Qt::OtherFocusReason);
    else if (!shown)
        focusVideo();
}

void VideoPlayerPage::render()
{
    const bool fullScreen = TitleBarStateModel::instance().isFullScreen();
    m_top->setVisible(m_overlayShown);
    m_bottom->setVisible(m_overlayShown);
    // The exit full-screen button is shown only in full screen.
    m_fullScreen->setVisible(fullScreen);
    m_title->setText(m_items.isEmpty() ? QString() : overlayTitle());
    renderTime();
}

void VideoPlayerPage::placeSubtitle()
{
    // While the overlay shows, the subtitle sits just above its bottom strip.
    int margin = units().h(12);
    if (m_overlayShown)
        margin += std::max(0, view()->height() - view()->mapFromGlobal(m_bottom->mapToGlobal(QPoint(0, 0))).y());
    view()->setSubtitleStyle(units().sp(26), margin);
}

void VideoPlayerPage::renderTime()
{
    m_time->setText(timeline().positionText() + u'/' + timeline().durationText());
    // During a drag the bar keeps the dragged value instead of jumping back to the playback
    // position.
    if (!m_progress->dragging())
        m_progress->setValue(timeline().progress());
}

void VideoPlayerPage::layoutLayers(const QRect &area)
{
    const auto &u = units();
    const int pad = u.w(8);
    const int topH = u.sp(28);
    m_top->setGeometry(0, 0, area.width(), topH);
    const int icon = u.sp(16);
    m_fullScreen->setGlyphPixelSize(icon);
    const int fsW = icon * 2;
    m_fullScreen->setGeometry(area.width() - pad - fsW, (topH - fsW) / 2, fsW, fsW);
    m_title->setFont(Theme::textFont(u.sp(12)));
    m_title->setGeometry(pad, 0, area.width() - 3 * pad - fsW, topH);

    const int sliderH = u.sp(14);
    const int rowH = u.sp(30);
    // The bottom strip holds the slider and one row of buttons, with a 4-unit margin above and
    // below.
    const int bottomH = u.h(4) + sliderH + rowH + u.h(4);
    m_bottom->setGeometry(0, area.height() - bottomH, area.width(), bottomH);
    m_progress->setGeometry(pad, u.h(4), area.width() - 2 * pad, sliderH);
    const int rowY = u.h(4) + sliderH;
    int x = pad;
    // The seek and play buttons are squares rowH on a side, 2 units apart.
    for (IconButton *b : {m_backward, m_play, m_forward}) {
        b->setGlyphPixelSize(u.sp(20));
        b->setGeometry(x, rowY, rowH, rowH);
        x += rowH + u.w(2);
    }
    x += u.w(6);
    const QFont bold = Theme::textFont(u.sp(12), true);
    const QFontMetrics fm(bold);
    for (FocusButton *b : std::as_const(m_menuButtons)) {
        b->setFont(bold);
        // Each menu button is as wide as its bold text plus 12 units, so longer translations still
        // fit.
        const int w = fm.horizontalAdvance(b->text()) + u.w(12);
        b->setGeometry(x, rowY + u.sp(3), w, rowH - u.sp(6));
        x += w + u.w(2);
    }
    m_time->setFont(Theme::textFont(u.sp(12)));
    // The time label takes what is left of the row; on a narrow window its width stops at zero
    // instead of going negative.
    const int timeW = std::max(0, area.width() - pad - x);
    m_time->setGeometry(area.width() - pad - timeW, rowY, timeW, rowH);
    // A new strip height changes the subtitle margin, so the subtitle is placed again.
    placeSubtitle();
}

void VideoPlayerPage::onMediaKey(MediaKeys::Action action)
{
    using A = MediaKeys::Action;
    // Stop leaves the page; Next and Previous do nothing at the ends of the list.
    if (action == A::Stop)
        leave();
    else if (action == A::Next && m_index + 1 < m_items.size())
        _selectMedia(m_index + 1);
    else if (action == A::Previous && m_index > 0)
        _selectMedia(m_index - 1);
}

void VideoPlayerPage::leave()
{
    Navigator::instance().remove(this);
}

void VideoPlayerPage::back()
{
    // Back first hides the overlay; only a back with the overlay already hidden leaves the page.
    if (m_overlayShown) {
        showOverlay(false);
        return;
    }
    leave();
}

void VideoPlayerPage::toggleFullScreen()
{
    QWidget *win = window();
    const bool full = win->isFullScreen();
    if (full)
        win->showNormal();
    else
        win->showFullScreen();
    // The shared title bar state gets the new state, which render() reads to show or hide the exit
    // button.
    TitleBarStateModel::instance().setIsFullScreen(!full);
    showOverlay(false);
}

void VideoPlayerPage::keyPressEvent(QKeyEvent *event)
{
    if (mediaKeyPressed(event))
        return;
    const int key = event->key();
    // Escape and Back are swallowed on press and handled on release in keyReleaseEvent.
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
        event->accept();
        return;
    }
    if (m_overlayShown) {
        // Arrows go on to the directional focus movement between the overlay's controls.
        event->ignore();
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A hidden overlay appears with the bar focused and the step happens at once, so the first
        // press both reveals the controls and seeks.
        showOverlay(true, m_progress);
        step(key == Qt::Key_Left ? -1 : 1, event->isAutoRepeat());
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Only the first press of a held key reveals the controls; its repeats are accepted
        // without effect.
        if (!event->isAutoRepeat())
            showOverlay(true, m_play);
        break;
    default:
        break;
    }
    // Select acts on release, like a button; the press stops here.
    event->accept();
}

void VideoPlayerPage::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Every release is accepted; auto-repeat releases stop here.
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (key == Qt::Key_Escape) {
        // In full screen, Escape leaves full screen first; otherwise it acts as Back.
        if (window()->isFullScreen())
            leaveFullScreen();
        else
            back();
        return;
    }
    if (key == Qt::Key_Back) {
        back();
        return;
    }
    // An activate key released while the controls are hidden reveals them with play focused.
    if (!m_overlayShown && FocusButton::isActivateKey(key))
        showOverlay(true, m_play);
}

void VideoPlayerPage::onPlayAreaClicked()
{
    // A click toggles the overlay and focuses play when the overlay appears.
    showOverlay(!m_overlayShown, m_play);
}

QStringList VideoPlayerPage::menuEntries(MenuKind kind) const
{
    QStringList entries;
    switch (kind) {
    case MenuKind::Episodes:
        for (int i = 0; i < m_items.size(); ++i)
            entries << QString::number(i + 1) + u' ' + m_items.at(i).name.value_or(QString());
        break;
    // Resolution has a single entry describing the current size, such as "Default · 1920×1080", or
    // plain Default before the size is known.
    case MenuKind::Resolution:
        // Files play as they are; the entry says what that is.
        if (const auto size = engine()->videoSize())
            entries << tr("Default") + u" · "_s + u"%1×%2"_s.arg(size->width()).arg(size->height());
        else
            entries << tr("Default");
        break;
    case MenuKind::Speed:
        for (double r : rates)
            entries << rateText(r);
        break;
    case MenuKind::Subtitles:
        // Without tracks there is one Default entry; otherwise entry 0 is Off and the tracks
        // follow it.
        if (m_tracks.subtitles.isEmpty()) {
            entries << tr("Default");
            break;
        }
        entries << tr("Off", "subtitles");
        for (const MediaTrack &t : m_tracks.subtitles)
            entries << TrackEntries::subtitleLabel(t);
        break;
    case MenuKind::Audios:
        for (const MediaTrack &t : m_tracks.audios)
            entries << TrackEntries::audioLabel(t);
        if (entries.isEmpty())
            entries << tr("Default");
        break;
    case MenuKind::PassThrough:
        // Sound is decoded here and sent on as plain audio; the entry says so and does nothing.
        entries << tr("auto", "pass-through");
        break;
    }
    return entries;
}

int VideoPlayerPage::menuCurrent(MenuKind kind) const
{
    switch (kind) {
    case MenuKind::Episodes:
        return m_index;
    case MenuKind::Speed:
        for (int i = 0; i < int(std::size(rates)); ++i) {
            // A rate not in the list marks no entry.
            if (qFuzzyCompare(rates[i], m_rate))
                return i;
        }
        return -1;
    case MenuKind::Subtitles:
        if (m_tracks.subtitles.isEmpty() || m_tracks.subtitlesOff)
            return 0;
        // The menu index is the track index plus subtitleMenuOffset, the entries before the
        // tracks; chooseMenuEntry() subtracts it back.
        return m_tracks.selectedSubtitle + subtitleMenuOffset;
    case MenuKind::Audios:
        return m_tracks.audios.isEmpty() ? 0 : m_tracks.selectedAudio;
    case MenuKind::Resolution:
    case MenuKind::PassThrough:
        return 0;
    }
    return 0;
}

void VideoPlayerPage::openMenu(MenuKind kind)
{
    auto *menu = showMenu(menuEntries(kind), menuCurrent(kind), [this, kind](int i) { chooseMenuEntry(kind, i); });
    // The title would show through the list; it comes back with the overlay's next drawing.
    m_top->hide();
    // The top strip hidden for the menu comes back through render() when the menu closes.
    connect(menu, &SideListOverlay::closed, this, &VideoPlayerPage::render);
}

void VideoPlayerPage::chooseMenuEntry(MenuKind kind, int i)
{
    switch (kind) {
    case MenuKind::Episodes:
        // Choosing the episode already playing does nothing; any other restarts at its own saved
        // point.
        if (i != m_index && i >= 0 && i < m_items.size())
            _selectMedia(i);
        break;
    case MenuKind::Speed:
        // Rates are compared fuzzily so the stored double matches its list entry.
        if (i >= 0 && i < int(std::size(rates)) && !qFuzzyCompare(rates[i], m_rate)) {
            m_rate = rates[i];
            engine()->setRate(m_rate);
        }
        break;
    case MenuKind::Subtitles:
        if (m_tracks.subtitles.isEmpty())
            break;
        if (i == 0) {
            // Off reaches the engine only once; choosing Off again changes nothing.
            if (!m_tracks.subtitlesOff) {
                m_tracks.subtitlesOff = true;
                engine()->selectSubtitleTrack(QStringLiteral("no"));
            }
            break;
        }
        i -= subtitleMenuOffset;
        // A track is applied when it differs from the selection or when subtitles were off, so
        // choosing the previous track after Off turns it back on.
        if ((i != m_tracks.selectedSubtitle || m_tracks.subtitlesOff) && i >= 0 && i < m_tracks.subtitles.size()) {
            m_tracks.selectedSubtitle = i;
            m_tracks.subtitlesOff = false;
            const MediaTrack track = m_tracks.subtitles.at(i);
            // Custom tracks are loaded again from the location their id holds; the engine's own
            // tracks are selected by id.
            if (TrackEntries::isCustom(track))
                _setCustomSubtitle(track.id, [] {});
            else
                engine()->selectSubtitleTrack(track.id);
        }
        break;
    case MenuKind::Audios:
        if (i != m_tracks.selectedAudio && i >= 0 && i < m_tracks.audios.size()) {
            m_tracks.selectedAudio = i;
            engine()->selectAudioTrack(m_tracks.audios.at(i).id);
        }
        break;
    case MenuKind::Resolution:
    case MenuKind::PassThrough:
        break;
    }
    // Every choice, even one that changed nothing, hides the overlay.
    showOverlay(false);
}
