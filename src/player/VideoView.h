#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QPointer>

class MediaEngine;
class WakeLock;
struct mpv_render_context;

// The picture of a MediaEngine, drawn through libmpv's OpenGL render API: fitted inside the
// widget keeping its aspect ratio, on black, with the selected subtitle over it in white,
// centred near the bottom, outlined by four soft black shadows. No controls of its
// own; keeps the display awake while its engine plays and the view is visible.
//
// The engine must be made with videoOutput "libmpv" (the default). Attach it before the first
// open where possible; a view attached or first shown later brings the video back itself.
// UI thread only. The view never owns the engine; either may be deleted first.
class VideoView final : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit VideoView(QWidget *parent = nullptr);
    ~VideoView() override;

    void setEngine(MediaEngine *engine);
    MediaEngine *engine() const { return m_engine; }

    // Subtitle text size and its distance from the bottom edge, in pixels (the page converts
    // the design sizes 26 sp and 12 h). Defaults: 26 and 12.
    void setSubtitleStyle(int pixelSize, int bottomMarginPx);
    int subtitlePixelSize() const { return m_subtitlePixelSize; }
    int subtitleBottomMargin() const { return m_subtitleBottomMargin; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static void onRenderUpdate(void *self);
    void createRenderContext();
    void destroyRenderContext();
    void updateWakeLock();
    void paintSubtitle();
    QImage renderSubtitle(const QString &text, int maxWidth, qreal dpr) const;

    QPointer<MediaEngine> m_engine;
    mpv_render_context *m_render = nullptr;
    WakeLock *m_wakeLock = nullptr;
    int m_subtitlePixelSize = 26;
    int m_subtitleBottomMargin = 12;
    QImage m_subtitleImage;
    QString m_subtitleKey;
    QMetaObject::Connection m_engineGone;
};
