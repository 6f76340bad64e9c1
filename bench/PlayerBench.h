#pragma once

// What the player benchmarks share: medians, waiting with the event loop turning, and the
// time until an engine's first position report.
#include "Drawing.h"
#include "EventLoop.h"
#include "player/MediaEngine.h"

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
