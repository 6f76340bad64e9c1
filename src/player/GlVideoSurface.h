/*
 * Declares the OpenGL video surface, a QOpenGLWidget that implements VideoSurface by rendering
 * through an mpv render context. It holds the engine through a QPointer, so a destroyed engine
 * reads as null. It keeps the subtitle painter as a plain pointer for paintGL.
 */
#pragma once

#include "player/VideoSurface.h"

#include <QOpenGLWidget>
#include <QPointer>

struct mpv_render_context;

// The OpenGL path: an OpenGL widget drawing through libmpv's OpenGL render API.
class GlVideoSurface final : public QOpenGLWidget, public VideoSurface {
public:
    GlVideoSurface(QWidget *parent, SubtitlePainter *subtitles);
    ~GlVideoSurface() override;

    QWidget *widget() override { return this; }
    void setEngine(MediaEngine *engine) override;
    void release() override;
    void refresh() override { update(); }
    QImage grabFramebuffer() override { return QOpenGLWidget::grabFramebuffer(); }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    static void onRenderUpdate(void *self);
    void createRenderContext();

    SubtitlePainter *m_subtitles;
    QPointer<MediaEngine> m_engine;
    mpv_render_context *m_render = nullptr;
};
