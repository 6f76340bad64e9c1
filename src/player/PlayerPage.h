#pragma once

#include "controls/Page.h"
#include "core/MediaKeys.h"
#include "core/SeekTimeline.h"
#include "player/MediaEngine.h"

#include <QPointer>

#include <functional>
#include <optional>

class ChoiceMenu;
class IconButton;
class ProgressSlider;
class QKeyEvent;
class QLabel;
class Spinner;
class TitleBar;
class VideoView;
class WakeLock;

// The frame every player screen shares: the title bar, the play area with its content, a
// message line, the spinner, a click layer that reports clicks on the play area, the screen's
// own layers above it, and an auto-hide timer for them. It also holds what the players do
// alike: the play/pause button that shows what the engine does, the media keys' play and
// pause, and the time display's seeks (±15 s steps and drags, quick ones grouped into one).
//
// The content is the engine's picture (on black; the title bar hides in full screen, and
// until the screen shows its chrome) or, for sound alone, the screen's own panel (on the
// screen background; no picture is decoded; the title bar stays). A picture keeps the display
// awake while the engine plays and the picture is visible. The page owns its engine; the
// engine and every delayed action end with the page.
class PlayerPage : public Page {
    Q_OBJECT
public:
    enum class Content { Picture, Sound };

    // The engine takes the given tuning and the outputs of the shared services (Global).
    explicit PlayerPage(MediaEngine::Tuning tuning, QWidget *parent = nullptr);
    PlayerPage(MediaEngine::Tuning tuning, Content content, QWidget *parent = nullptr);
    ~PlayerPage() override;

    // The User-Agent header the players send with media they open over HTTP.
    static QString streamUserAgent();
    // What the players say when the engine finds no sound output.
    static QString noSoundOutputText();
    // The headers an open of a source's media sends: the source's own (its authorization)
    // with the players' User-Agent; none at all for a source that needs none (local files).
    static std::optional<MediaEngine::HttpHeaders> engineHeaders(const MediaEngine::HttpHeaders &sourceHeaders);
    // The headers an open of a media server's stream sends: its token header alone
    // (MediaServerDialects::tokenHeader), which holds no comma; the full authorization texts of
    // the servers do, and a header list of the engine must not depend on how it splits them.
    // No User-Agent: the servers name the client from the token.
    static MediaEngine::HttpHeaders engineHeaders(const std::pair<QByteArray, QByteArray> &tokenHeader);

    MediaEngine *engine() const { return m_engine; }
    // The picture; null for sound alone.
    VideoView *view() const { return m_view; }
    TitleBar *titleBar() const { return m_titleBar; }
    QWidget *playArea() const { return m_playArea; }
    bool spinnerShown() const;
    QString message() const;
    // Whether the engine plays now: what the play/pause button shows.
    bool playingFlag() const { return m_engine->isPlaying(); }
    // The time display and its pending seek.
    const SeekTimeline &timeline() const { return m_timeline; }
    // Whether the page keeps the display awake now.
    bool keepsDisplayAwake() const;

    // What the desktop's media controls show as the title: the channel, file or item that
    // plays ("" while there is none).
    virtual QString mediaTitle() const { return QString(); }
    // A media key's action, from the keyboard or the desktop's media controls: play and pause
    // act here, the others (stop, next, previous) as the screen defines them.
    void mediaAction(MediaKeys::Action action);
    // Ends this playback as the screen's own Back would, at once: what leaving keeps and
    // reports is done (onEnding), the engine stops and the page leaves the stack. A player
    // that opens ends every other one so (one playback at a time, OpenPlayers).
    void end();

    // Held Left and Right step at most this often.
    static constexpr int repeatStepMs = 200;

signals:
    // The title of what plays changed (another item or channel).
    void mediaChanged();

protected:
    // What leaving the screen keeps or reports (a resume point, a stop report). Runs once: at
    // end(), else when the page goes (a subclass's destructor calls finishPlayback()).
    virtual void onEnding() {}
    void finishPlayback();

    // Adds a layer above the click layer; the subclass places it in layoutLayers().
    void addLayer(QWidget *layer);
    // Whether the title bar may show (with a picture it never shows in full screen).
    void setChromeShown(bool shown);
    void setSpinnerShown(bool shown);
    // A line of text in the middle of the play area; empty hides it.
    void setMessage(const QString &text);
    // A click or tap on the play area.
    virtual void onPlayAreaClicked() {}
    // Places the subclass's layers in the play area; called on every resize and change of units.
    virtual void layoutLayers(const QRect &area) { Q_UNUSED(area); }
    void leaveFullScreen();
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The screen's play/pause button: a click pauses or plays, and its icon and name follow the
    // engine's reports, whoever paused it.
    void setPlayButton(IconButton *button);
    // Shows one of the screen's menus (ChoiceMenu). Its entries belong to the item that plays:
    // a change of item (mediaChanged) closes it.
    ChoiceMenu *showMenu(const QStringList &entries, int current, std::function<void(int)> chosen);
    // Pauses, or plays when paused. An item still loading counts as playing: a pause then
    // holds it once it is loaded.
    void togglePlay();
    // A press of a media key: Play and Pause act here, the others go to onMediaKey. False for
    // any other key.
    bool mediaKeyPressed(QKeyEvent *event);
    virtual void onMediaKey(MediaKeys::Action action) { Q_UNUSED(action); }

    // Listens to the engine's position reports (shown by the time display) and its completion.
    void connectEngine();
    // The engine reported the end of the current item.
    virtual void onCompleted() {}
    // The duration shows as soon as the engine knows it, not only with the next position.
    void followDuration();
    // A position beyond the duration sets the bar back to the start instead of at the end.
    void setOverrun(SeekTimeline::Overrun overrun);
    // The bar's drags and held-key steps seek through the grouped seek.
    void connectProgressBar(ProgressSlider *bar);
    // A ±15 s step (direction -1 or +1); the repeats of a held key are paced by repeatStepMs.
    void step(int direction, bool autoRepeat);
    // Seeks to the target once no later request came for a while (SeekTimeline).
    void requestSeek(int targetSeconds);
    // A seek went to the engine (true), and it ended: playback resumed at the new position or
    // the seek was given up (false).
    virtual void onSeeking(bool seeking) { Q_UNUSED(seeking); }
    // Another item: the time shows 00:00 and a seek still pending is dropped.
    void resetTimeline();
    // The time display changed; the screen redraws it.
    virtual void renderTime() {}

private:
    void layoutAll();
    void renderChrome();
    void renderPlayButton();
    void updateWakeLock();

    Content m_content;
    TitleBar *m_titleBar;
    QWidget *m_playArea;
    MediaEngine *m_engine;
    VideoView *m_view = nullptr;
    WakeLock *m_wakeLock = nullptr;
    QLabel *m_message;
    Spinner *m_spinner;
    QWidget *m_clickLayer;
    QList<QWidget *> m_layers;
    IconButton *m_playButton = nullptr;
    QPointer<ChoiceMenu> m_menu;
    bool m_chromeShown = true;
    SeekTimeline m_timeline;
    int m_seekGeneration = 0;
    qint64 m_lastRepeatStep = 0;
    bool m_ended = false;
};
