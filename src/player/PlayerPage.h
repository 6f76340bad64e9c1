#pragma once

#include "controls/Page.h"
#include "player/MediaEngine.h"

class QLabel;
class QTimer;
class Spinner;
class TitleBar;
class VideoView;

// The frame every player screen shares: the title bar (hidden in full screen, and until the
// screen shows its chrome), the play area on black with the video view, a message line, the
// spinner, a click layer that reports clicks on the picture, the screen's own layers above
// it, and an auto-hide timer for them. The page owns its engine; the engine and every delayed
// action end with the page.
class PlayerPage : public Page {
    Q_OBJECT
public:
    // The engine takes the given tuning and the outputs of the shared services (Global).
    explicit PlayerPage(MediaEngine::Tuning tuning, QWidget *parent = nullptr);
    ~PlayerPage() override;

    // The User-Agent header the players send with media they open over HTTP.
    static QString streamUserAgent();
    // What the players say when the engine finds no sound output.
    static QString noSoundOutputText();

    MediaEngine *engine() const { return m_engine; }
    VideoView *view() const { return m_view; }
    TitleBar *titleBar() const { return m_titleBar; }
    QWidget *playArea() const { return m_playArea; }
    bool spinnerShown() const;
    QString message() const;

protected:
    // Adds a layer above the click layer; the subclass places it in layoutLayers().
    void addLayer(QWidget *layer);
    // Whether the title bar may show (it never shows in full screen).
    void setChromeShown(bool shown);
    void setSpinnerShown(bool shown);
    // A line of text in the middle of the picture; empty hides it.
    void setMessage(const QString &text);
    // Starts (or restarts) the auto-hide timer; onAutoHide() runs when it expires.
    void startAutoHide(int ms);
    void stopAutoHide();
    virtual void onAutoHide() {}
    // A click or tap on the picture.
    virtual void onPlayAreaClicked() {}
    // Places the subclass's layers in the play area; called on every resize and change of units.
    virtual void layoutLayers(const QRect &area) { Q_UNUSED(area); }
    void leaveFullScreen();
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutAll();
    void renderChrome();

    TitleBar *m_titleBar;
    QWidget *m_playArea;
    MediaEngine *m_engine;
    VideoView *m_view;
    QLabel *m_message;
    Spinner *m_spinner;
    QWidget *m_clickLayer;
    QList<QWidget *> m_layers;
    QTimer *m_autoHide;
    bool m_chromeShown = true;
};
