#pragma once

// What the player benchmarks share: medians, waiting with the event loop turning, and the
// time until an engine's first position report.
#include "EventLoop.h"
#include "player/MediaEngine.h"
#include "player/VideoDrawing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>

namespace PlayerBench {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

using BenchLoop::waitFor;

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

// Milliseconds on clock when the engine first reported a position, or -1.
inline double untilFirstPosition(MediaEngine *engine, const QElapsedTimer &clock)
{
    double at = -1;
    auto c = QObject::connect(engine, &MediaEngine::positionChanged, engine, [&at, &clock] {
        if (at < 0)
            at = clock.nsecsElapsed() / 1e6;
    });
    waitFor([&at] { return at >= 0; });
    QObject::disconnect(c);
    return at;
}

} // namespace PlayerBench
