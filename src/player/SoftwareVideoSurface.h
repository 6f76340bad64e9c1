#pragma once

#include "player/VideoSurface.h"

#include <QPointer>
#include <QWidget>

#include <memory>

struct mpv_render_context;

// The software path: libmpv's software renderer draws into an image this plain widget paints;
// no OpenGL in the window. A picture is rendered only when mpv has a new frame or the size
// changes, never on a timer; a hidden surface renders nothing until it shows.
class SoftwareVideoSurface final : public QWidget, public VideoSurface {
public:
    SoftwareVideoSurface(QWidget *parent, SubtitlePainter *subtitles);
    ~SoftwareVideoSurface() override;

    QWidget *widget() override { return this; }
    void setEngine(MediaEngine *engine) override;
    void release() override;
    void refresh() override { update(); }
    QImage grabFramebuffer() override { return grab().toImage(); }
    int softwareFrames() const override { return m_frames; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static void onUpdate(void *self);
    void frameUpdated();
    void renderFrame();

    SubtitlePainter *m_subtitles;
    QPointer<MediaEngine> m_engine;
    mpv_render_context *m_render = nullptr;
    // The picture, in a buffer aligned as mpv asks, reused while the size stays.
    std::unique_ptr<uchar[]> m_buffer;
    uchar *m_pixels = nullptr;   // m_buffer's first 64-byte boundary
    size_t m_bufferBytes = 0;
    QImage m_frame;
    bool m_frameValid = false;
    int m_frames = 0;
};
