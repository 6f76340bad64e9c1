#pragma once

#include "player/VideoDrawing.h"

#include <QImage>

class MediaEngine;
class QWidget;
class SubtitlePainter;

// Where a VideoView's picture is drawn: a child widget filling the view that renders its
// engine's frames through a libmpv render context (black without media) and paints the
// subtitle of the moment over them. One implementation per drawing path: OpenGL (an OpenGL
// widget) and software (libmpv renders into an image a plain widget paints). UI thread only;
// the surface never owns the engine.
class VideoSurface {
public:
    virtual ~VideoSurface() = default;

    // The surface of a path, a child of parent drawing the subtitles through subtitles (which
    // must outlive it).
    static VideoSurface *create(VideoDrawing::Path path, QWidget *parent, SubtitlePainter *subtitles);

    virtual QWidget *widget() = 0;
    // Draws this engine's picture from now on (nullptr: black). Frees the render context of
    // the engine before.
    virtual void setEngine(MediaEngine *engine) = 0;
    // Frees the render context; the engine is going.
    virtual void release() = 0;
    // Draws again: another subtitle, media opened, a new subtitle style.
    virtual void refresh() = 0;
    // What the surface shows now, at device pixels.
    virtual QImage grabFramebuffer() = 0;
    // Pictures rendered in software so far (none on the OpenGL path).
    virtual int softwareFrames() const { return 0; }
};
