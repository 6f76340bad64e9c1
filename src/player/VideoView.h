#pragma once

#include "player/VideoDrawing.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class MediaEngine;
class QPainter;
class WakeLock;
class VideoGlSurface;
struct mpv_render_context;

// The picture of a MediaEngine: fitted inside the widget keeping its aspect ratio, on black,
// with the selected subtitle over it in white, centred near the bottom, outlined by four soft
// black shadows. No controls of its own; keeps the display awake while its engine plays and
// the view is visible.
//
// It draws on the path of the run (VideoDrawing::current() when the view is made): through
// libmpv's OpenGL render API in an OpenGL child widget, or through libmpv's software renderer
// into an image the view paints itself, with no OpenGL in the window. In software a picture
// is rendered only when mpv has a new frame or the view's size changes, never on a timer.
//
// The engine must be made with videoOutput "libmpv" (the default). Attach it before the first
// open where possible; a view attached or first shown later brings the video back itself.
// UI thread only. The view never owns the engine; either may be deleted first.
class VideoView final : public QWidget {
    Q_OBJECT

public:
    explicit VideoView(QWidget *parent = nullptr);
    ~VideoView() override;

    void setEngine(MediaEngine *engine);
    MediaEngine *engine() const { return m_engine; }

    VideoDrawing::Path drawingPath() const { return m_path; }

    // Subtitle text size and its distance from the bottom edge, in pixels (the page converts
    // the design sizes 26 sp and 12 h). Defaults: 26 and 12.
    void setSubtitleStyle(int pixelSize, int bottomMarginPx);
    int subtitlePixelSize() const { return m_subtitlePixelSize; }
    int subtitleBottomMargin() const { return m_subtitleBottomMargin; }

    // What the view shows now, at device pixels, on either path.
    QImage grabFramebuffer();
    // Pictures rendered in software so far (none on the OpenGL path).
    int softwareFrames() const { return m_softwareFrames; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class VideoGlSurface;

    static void onSoftwareUpdate(void *self);
    void createSoftwareContext();
    void destroyRenderContexts();
    void renderSoftwareFrame();
    void videoUpdated();
    void updateWakeLock();
    void paintSubtitle(QPainter &painter);
    QImage renderSubtitle(const QString &text, int maxWidth, qreal dpr) const;
    // Brings the video back when media was opened before a render context existed.
    void restoreVideoTrack();

    VideoDrawing::Path m_path;
    QPointer<MediaEngine> m_engine;
    VideoGlSurface *m_gl = nullptr;
    WakeLock *m_wakeLock = nullptr;
    int m_subtitlePixelSize = 26;
    int m_subtitleBottomMargin = 12;
    QImage m_subtitleImage;
    QString m_subtitleKey;

    // The software path: mpv's context, and the picture in a buffer aligned as mpv asks,
    // reused while the size stays.
    mpv_render_context *m_software = nullptr;
    std::unique_ptr<uchar[]> m_buffer;
    uchar *m_pixels = nullptr;   // m_buffer's first 64-byte boundary
    size_t m_bufferBytes = 0;
    QImage m_frame;
    bool m_frameValid = false;
    int m_softwareFrames = 0;
};
