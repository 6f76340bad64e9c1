#pragma once

#include "player/SubtitlePainter.h"
#include "player/VideoDrawing.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class MediaEngine;
class VideoSurface;

// The picture of a MediaEngine: fitted inside the widget keeping its aspect ratio, on black,
// with the selected subtitle over it in white, centred near the bottom, outlined by four soft
// black shadows. No controls of its own.
//
// It draws on the path of the run (VideoDrawing::current() when the view is made), through the
// surface of that path (VideoSurface): libmpv's OpenGL render API in an OpenGL child widget,
// or libmpv's software renderer into an image, with no OpenGL in the window.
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

    // Subtitle text size and its distance from the bottom edge, in pixels (the page converts
    // the design sizes 26 sp and 12 h). Defaults: 26 and 12.
    void setSubtitleStyle(int pixelSize, int bottomMarginPx);
    int subtitleBottomMargin() const { return m_subtitles.bottomMargin(); }

    // What the view shows now, at device pixels, on either path.
    QImage grabFramebuffer();
    // Pictures rendered in software so far (none on the OpenGL path).
    int softwareFrames() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    VideoDrawing::Path m_path;
    QPointer<MediaEngine> m_engine;
    SubtitlePainter m_subtitles;
    VideoSurface *m_surface;
};
