/*
 * Builds the frame that all player screens share and the behaviour they inherit. The constructor
 * puts the title bar above a play area whose children layoutAll() stacks and places, then makes
 * the page's own engine. Entering OpenPlayers comes last, once everything is built, because that
 * ends any other player still on the stack. Subclasses use the protected hooks: connectEngine,
 * followDuration and connectProgressBar feed engine and bar reports into m_timeline, and
 * requestSeek groups quick seeks through a delayed check. The destructor leaves OpenPlayers so the
 * media controls stop following the page.
 */
#include "player/PlayerPage.h"

#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/Spinner.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "player/ChoiceMenu.h"
#include "player/OpenPlayers.h"
#include "player/ProgressSlider.h"
#include "player/VideoView.h"
#include "platform/WakeLock.h"
#include "state/TitleBarStateModel.h"
#include "tool/Global.h"
#include "tool/StepTrace.h"
#include "tool/Units.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

// A page made without a content kind shows a picture.
PlayerPage::PlayerPage(MediaEngine::Tuning tuning, QWidget *parent)
    : PlayerPage(tuning, Content::Picture, parent)
{
}

PlayerPage::PlayerPage(MediaEngine::Tuning tuning, Content content, QWidget *parent)
    : Page(parent)
    , m_content(content)
{
    StepTrace::mark("player: build");
    const bool picture = content == Content::Picture;
    // With a picture the page itself takes the keys; a panel's controls take them otherwise.
    if (picture)
        setFocusPolicy(Qt::StrongFocus);
    setBackground(picture ? QColor(Qt::black) : Theme::screenBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The close button leaves the player only, not the window. The frame shows and hides the
    // bar itself (also before the screen shows its chrome), so the bar never hides itself.
    m_titleBar = new TitleBar({.title = QString(),
                               .showBack = true,
                               .showFullScreen = picture,
                               .onClose = [this] { Navigator::instance().remove(this); }},
                              this);
    layout->addWidget(m_titleBar);
    m_playArea = new QWidget(this);
    m_playArea->setObjectName(QStringLiteral("playArea"));
    layout->addWidget(m_playArea, 1);

    const auto &global = Global::instance();
    // Sound alone: no picture is decoded or drawn.
    m_engine = new MediaEngine({picture ? global.videoOutput : QStringLiteral("null"), global.audioOutput, tuning},
                               this);
    if (picture) {
        // The view, the wake lock and updateWakeLock's connection exist only with a picture.
        // updateWakeLock is reached only from here and from the view's own events, so it never
        // runs for sound, where both are null.
        m_view = new VideoView(m_playArea);
        // The view takes no focus, so keys reach the page itself.
        m_view->setFocusPolicy(Qt::NoFocus);
        // The view's Show and Hide events are watched to re-check the wake lock.
        m_view->installEventFilter(this);
        m_wakeLock = new WakeLock(this);
        connect(m_engine, &MediaEngine::playingChanged, this, &PlayerPage::updateWakeLock);
    }
    m_message = new QLabel(m_playArea);
    m_message->setObjectName(QStringLiteral("playerMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_message->hide();
    m_spinner = new Spinner(m_playArea);
    m_spinner->hide();
    // The click layer covers the play area; presses on it reach onPlayAreaClicked through
    // eventFilter.
    m_clickLayer = new QWidget(m_playArea);
    m_clickLayer->setObjectName(QStringLiteral("clickLayer"));
    m_clickLayer->installEventFilter(this);
    // The play area can resize without the page, for example when the title bar shows or hides, so
    // its resizes trigger a layout too.
    m_playArea->installEventFilter(this);

    connect(&TitleBarStateModel::instance(), &TitleBarStateModel::changed, this, &PlayerPage::renderChrome);
    connect(&units(), &Units::changed, this, &PlayerPage::layoutAll);
    // An open menu belongs to the old item, so a change of item closes it.
    connect(this, &PlayerPage::mediaChanged, this, [this] {
        if (m_menu)
            m_menu->close();
    });
    // This sets the title bar's first visibility from the shared full-screen state.
    renderChrome();
    // add() may end other players and emits currentChanged, so this runs only once the page is
    // fully built.
    OpenPlayers::instance().add(this);
}

PlayerPage::~PlayerPage()
{
    // remove() signals a change only when this page was the current player.
    OpenPlayers::instance().remove(this);
}

QString PlayerPage::streamUserAgent()
{
    return QStringLiteral("AppleCoreMedia/1.0.0.9A405 (iPad; U; CPU OS 5_0_1 like Mac OS X; zh_cn)");
}

QString PlayerPage::noSoundOutputText()
{
    return tr("No sound output could be opened");
}

std::optional<MediaEngine::HttpHeaders> PlayerPage::engineHeaders(const MediaEngine::HttpHeaders &sourceHeaders)
{
    // No source headers means no headers at all, so local files get no User-Agent either.
    if (sourceHeaders.isEmpty())
        return std::nullopt;
    MediaEngine::HttpHeaders headers = sourceHeaders;
    headers.insert(QStringLiteral("User-Agent"), streamUserAgent());
    return headers;
}

MediaEngine::HttpHeaders PlayerPage::engineHeaders(const std::pair<QByteArray, QByteArray> &tokenHeader)
{
    // The name is read as Latin-1 and the value as UTF-8, giving a list of one entry.
    return {{QString::fromLatin1(tokenHeader.first), QString::fromUtf8(tokenHeader.second)}};
}

bool PlayerPage::spinnerShown() const
{
    // isHidden reflects the spinner's own state, even while the page itself is not shown.
    return !m_spinner->isHidden();
}

QString PlayerPage::message() const
{
    // A hidden message reads as empty even though its old text is still set.
    return m_message->isHidden() ? QString() : m_message->text();
}

void PlayerPage::addLayer(QWidget *layer)
{
    // A layer moves into the play area and is raised; layers added later stay above earlier ones,
    // and layoutAll() places them.
    layer->setParent(m_playArea);
    m_layers << layer;
    layer->raise();
    layoutAll();
}

void PlayerPage::setChromeShown(bool shown)
{
    m_chromeShown = shown;
    renderChrome();
}

void PlayerPage::setSpinnerShown(bool shown)
{
    m_spinner->setVisible(shown);
    // The spinner is raised above the picture and message; the next layoutAll() restores the full
    // stacking order.
    if (shown)
        m_spinner->raise();
}

void PlayerPage::setMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void PlayerPage::leaveFullScreen()
{
    window()->showNormal();
    // The shared model is told too, since renderChrome reads full screen from it, not from the
    // window.
    TitleBarStateModel::instance().setIsFullScreen(false);
}

void PlayerPage::renderChrome()
{
    // Sound never hides the bar for full screen. For example, a picture with chrome shown in full
    // screen hides the bar; the same out of full screen shows it.
    const bool hiddenByFullScreen = m_content == Content::Picture && TitleBarStateModel::instance().isFullScreen();
    m_titleBar->setVisible(m_chromeShown && !hiddenByFullScreen);
}

void PlayerPage::layoutAll()
{
    const auto &u = units();
    const QRect area = m_playArea->rect();
    if (m_view)
        m_view->setGeometry(area);
    m_clickLayer->setGeometry(area);
    const int ring = u.sp(20);
    // The spinner is a square twice sp(20) wide, centred; for example, with sp(20) at 20 in an
    // 800×600 area it is 40×40 at (380, 280).
    m_spinner->setGeometry(area.center().x() - ring, area.center().y() - ring, 2 * ring, 2 * ring);
    m_message->setFont(Theme::textFont(u.sp(12)));
    // The message spans the full height, inset by w(20) on each side.
    m_message->setGeometry(area.adjusted(u.w(20), 0, -u.w(20), 0));
    // Back to front: picture, message, spinner, click layer, the screen's layers.
    m_message->raise();
    m_spinner->raise();
    m_clickLayer->raise();
    for (QWidget *layer : std::as_const(m_layers))
        layer->raise();
    // Subclass layers are placed last, after the stacking order is set.
    layoutLayers(area);
}

void PlayerPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutAll();
}

bool PlayerPage::keepsDisplayAwake() const
{
    // This is always false for sound, which has no wake lock.
    return m_wakeLock && m_wakeLock->isActive();
}

void PlayerPage::updateWakeLock()
{
    // The lock is held only while the engine plays and the picture is visible; pausing or hiding
    // the view releases it.
    m_wakeLock->setActive(m_engine->isPlaying() && m_view->isVisible());
}

bool PlayerPage::eventFilter(QObject *watched, QEvent *event)
{
    // Visibility is half the lock's condition, so showing or hiding the view re-checks it.
    if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateWakeLock();
    if (watched == m_clickLayer && event->type() == QEvent::MouseButtonPress) {
        // A press is consumed here and reported once; releases and moves are not handled.
        static_cast<QMouseEvent *>(event)->accept();
        onPlayAreaClicked();
        return true;
    }
    if (watched == m_playArea && event->type() == QEvent::Resize)
        layoutAll();
    // Every other event goes on to Page's filter.
    return Page::eventFilter(watched, event);
}

void PlayerPage::setPlayButton(IconButton *button)
{
    m_playButton = button;
    connect(button, &QAbstractButton::clicked, this, &PlayerPage::togglePlay);
    // The button shows what the engine does, whatever item plays and whoever paused it.
    connect(m_engine, &MediaEngine::playingChanged, this, &PlayerPage::renderPlayButton, Qt::UniqueConnection);
    renderPlayButton();
}

ChoiceMenu *PlayerPage::showMenu(const QStringList &entries, int current, std::function<void(int)> chosen)
{
    // Only one menu shows at a time; m_menu is a QPointer, so a menu that already closed reads as
    // null.
    if (m_menu)
        m_menu->close();
    m_menu = ChoiceMenu::show(entries, current, std::move(chosen));
    return m_menu;
}

void PlayerPage::renderPlayButton()
{
    // Screens without a play button skip this.
    if (!m_playButton)
        return;
    const bool playing = m_engine->isPlaying();
    m_playButton->setGlyph(playing ? Icons::pause : Icons::playArrow);
    m_playButton->setAccessibleName(playing ? tr("Pause") : tr("Play"));
}

void PlayerPage::togglePlay()
{
    // The icon changes when the engine reports that it paused or plays.
    if (!m_engine->isPaused())
        m_engine->pause();
    else
        m_engine->play();
}

bool PlayerPage::mediaKeyPressed(QKeyEvent *event)
{
    const auto action = MediaKeys::actionOf(event->key());
    // Returning false for a non-media key leaves that key to the caller.
    if (!action)
        return false;
    event->accept();
    // A repeat is accepted but ignored, so holding Play/Pause doesn't keep toggling.
    if (!event->isAutoRepeat())
        mediaAction(*action);
    return true;
}

void PlayerPage::mediaAction(MediaKeys::Action action)
{
    // Whether to toggle depends on the action and on whether the engine is unpaused. A Play or
    // Pause that doesn't toggle does nothing, and only the other actions reach onMediaKey.
    if (MediaKeys::togglesPlay(action, !m_engine->isPaused()))
        togglePlay();
    else if (action != MediaKeys::Action::Play && action != MediaKeys::Action::Pause)
        onMediaKey(action);
}

void PlayerPage::end()
{
    // onEnding runs first, while the engine has not yet stopped; only then does the page leave the
    // stack.
    finishPlayback();
    m_engine->stop();
    Navigator::instance().remove(this);
}

void PlayerPage::finishPlayback()
{
    // end() and a subclass destructor may both arrive here, but onEnding runs once.
    if (m_ended)
        return;
    m_ended = true;
    onEnding();
}

void PlayerPage::connectEngine()
{
    connect(m_engine, &MediaEngine::positionChanged, this, [this](std::chrono::milliseconds position) {
        // The time is redrawn only when the timeline reports that the shown value changed.
        if (m_timeline.onPosition(position, m_engine->duration()))
            renderTime();
    });
    connect(m_engine, &MediaEngine::completedChanged, this, [this](bool completed) {
        // Only a change to completed counts; going back to not completed does nothing.
        if (completed)
            onCompleted();
    });
}

void PlayerPage::followDuration()
{
    connect(m_engine, &MediaEngine::durationChanged, this,
            [this](std::optional<std::chrono::milliseconds> duration) {
                if (m_timeline.onDuration(duration))
                    renderTime();
            });
}

void PlayerPage::setOverrun(SeekTimeline::Overrun overrun)
{
    // The whole timeline is replaced, so any drag or pending seek it held is lost.
    m_timeline = SeekTimeline(overrun);
}

void PlayerPage::connectProgressBar(ProgressSlider *bar)
{
    connect(bar, &ProgressSlider::stepRequested, this, &PlayerPage::step);
    connect(bar, &ProgressSlider::dragStarted, this, [this] { m_timeline.dragStart(); });
    connect(bar, &ProgressSlider::dragMoved, this, [this](double v) {
        m_timeline.dragChange(v);
        renderTime();
    });
    connect(bar, &ProgressSlider::dragEnded, this, [this](double v) {
        // The drag's end gives the target from the final value and the current duration; it is
        // shown at once and the seek goes through grouping.
        const int target = m_timeline.dragEnd(v, m_engine->duration());
        renderTime();
        requestSeek(target);
    });
}

void PlayerPage::step(int direction, bool autoRepeat)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A held key steps at a pace the eye can follow.
    if (autoRepeat && now - m_lastRepeatStep < repeatStepMs)
        return;
    m_lastRepeatStep = now;
    const int target = direction > 0 ? m_timeline.forwardTarget() : m_timeline.backwardTarget();
    // The target shows at once while the real seek waits in the group.
    m_timeline.stepTo(target);
    renderTime();
    requestSeek(target);
}

void PlayerPage::requestSeek(int targetSeconds)
{
    // Each request stamps the time. The check runs groupDelayMs later and seeks only if the
    // timeline says it is due, so quick requests end in one seek. The captured generation drops
    // checks made before a resetTimeline(), and the timer's context is the page, so it ends with
    // the page.
    m_timeline.request(QDateTime::currentMSecsSinceEpoch());
    QTimer::singleShot(SeekTimeline::groupDelayMs, this, [this, targetSeconds, generation = m_seekGeneration] {
        if (generation != m_seekGeneration || !m_timeline.due(QDateTime::currentMSecsSinceEpoch()))
            return;
        onSeeking(true);
        // The callback runs whatever the outcome, clearing the pending seek and telling the screen
        // that seeking ended.
        m_engine->seek(targetSeconds, this, [this](bool) {
            m_timeline.seekDone();
            onSeeking(false);
        });
    });
}

void PlayerPage::resetTimeline()
{
    m_timeline.reset();
    // Raising the generation makes every seek check already queued give up.
    ++m_seekGeneration;
    renderTime();
}
