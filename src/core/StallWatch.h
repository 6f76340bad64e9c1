#pragma once

#include <QtGlobal>

#include <deque>

// Tells when a live stream has stalled while it plays: no new picture for stallMs, or a third
// wait for data within rebufferWindowMs. A pause of the user's stops the clock. Times are
// milliseconds of one monotonic clock, given by the caller. Plain logic; UI thread only.
class StallWatch final {
public:
    static constexpr qint64 stallMs = 5000;
    static constexpr qint64 rebufferWindowMs = 60000;
    static constexpr int rebufferLimit = 3;

    // Another address is being opened: nothing counts until its first picture.
    void restart();
    // The stream showed a new picture (its position moved on).
    void picture(qint64 now);
    // The engine started or stopped waiting for data.
    void waiting(bool waiting, qint64 now);
    // The user paused or resumed.
    void paused(bool paused, qint64 now);
    bool stalled(qint64 now) const;
    // Whether the stream has played without a stall since its first picture for so long.
    bool playedFor(qint64 ms, qint64 now) const;

private:
    bool m_started = false;
    bool m_paused = false;
    qint64 m_firstPicture = 0;
    qint64 m_lastPicture = 0;
    std::deque<qint64> m_waits;
};
