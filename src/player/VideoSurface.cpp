/*
 * Makes the surface for a drawing path: OpenGL gets GlVideoSurface, any other path the software
 * one.
 */
#include "player/VideoSurface.h"

#include "player/GlVideoSurface.h"
#include "player/SoftwareVideoSurface.h"

VideoSurface *VideoSurface::create(VideoDrawing::Path path, QWidget *parent, SubtitlePainter *subtitles)
{
    if (path == VideoDrawing::Path::OpenGL)
        return new GlVideoSurface(parent, subtitles);
    return new SoftwareVideoSurface(parent, subtitles);
}
