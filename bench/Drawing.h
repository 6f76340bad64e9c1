#pragma once

// The video drawing a benchmark's window uses: the program's own choice on this machine.
#include "player/VideoDrawing.h"

#include <QString>

namespace PlayerBench {

// Draws video as the program chooses on this machine before any probe (software without a
// graphics device), or as TARVIX_BENCH_DRAWING ("opengl", "software") says; before the window
// is made. The name of the path taken.
inline const char *useProgramsDrawing()
{
    VideoDrawing::Facts facts;
    facts.softwareHint = VideoDrawing::cheapSoftwareHint();
    const VideoDrawing::Path path = VideoDrawing::choose(
        VideoDrawing::preferenceFromText(QString::fromLocal8Bit(qgetenv("TARVIX_BENCH_DRAWING"))), facts);
    VideoDrawing::setCurrent(path);
    return path == VideoDrawing::Path::OpenGL ? "OpenGL" : "software";
}

} // namespace PlayerBench
