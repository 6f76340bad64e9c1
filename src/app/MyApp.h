#pragma once

#include "core/GuideCache.h"

#include <QWidget>

#include <functional>

class PlaybackReportQueue;
class LoadingTokens;
class WakeLock;

// The one frameless main window and the root of every screen. It keeps the design size in
// step with the window, hosts the screen stack, the overlays and the toasts, moves the focus
// with unconsumed arrow keys, goes back with Escape, and reports full screen to the shared
// title-bar state.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    static MyApp *instance();
    QWidget *host() const { return m_host; }
    // The media-server players' reports on their way, for the whole run.
    PlaybackReportQueue *playbackReports() const { return m_reports; }
    // The programme guide last loaded, kept for the run and handed to the live players.
    GuideCache &guides() { return m_guides; }

    // Builds the root: design size, Global values, language, theme, home screen.
    void build();
    // Shows the window in front of the others with the keyboard focus (un-minimised).
    void bringToFront();
    // Runs WORK once the first screen is on the window (at once, queued, when it already is or
    // when there is no main window): what can wait must not delay the first frame.
    static void afterFirstFrame(QObject *context, const std::function<void()> &work);

    static constexpr int minimumWidth = 1280;
    static constexpr int minimumHeight = 764;

signals:
    void firstFrameShown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void updateDesignSize();
    void markFirstFrameShown();

    static constexpr int firstFrameFallbackMs = 5000;

    QWidget *m_host;
    WakeLock *m_wakeLock;
    // Made after the screen host: the players that go with the window still send their stops.
    PlaybackReportQueue *m_reports;
    LoadingTokens *m_loading = nullptr;
    GuideCache m_guides;
    bool m_firstFrameQueued = false;
    bool m_firstFrameShown = false;
};
