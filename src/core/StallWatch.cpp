/*
 * Records picture times and recent waits for data so that stalled() and playedFor() can judge
 * them. picture() must come first: until it does, waits are ignored and no stall is reported.
 * Resuming from a pause resets the last picture time and clears the waits.
 */
#include "core/StallWatch.h"

void StallWatch::restart()
{
    *this = StallWatch();
}

void StallWatch::picture(qint64 now)
{
    if (!m_started) {
        m_started = true;
        m_firstPicture = now;
    }
    m_lastPicture = now;
}

void StallWatch::waiting(bool waiting, qint64 now)
{
    if (!waiting || !m_started || m_paused)
        return;
    m_waits.push_back(now);
    // Keeps at most rebufferLimit waits, all inside the window. With waits at 0, 10000 and 70001,
    // the wait at 0 is dropped because 70001 − 0 is more than 60000.
    while (m_waits.size() > size_t(rebufferLimit) || (!m_waits.empty() && now - m_waits.front() > rebufferWindowMs))
        m_waits.pop_front();
}

void StallWatch::paused(bool paused, qint64 now)
{
    if (m_paused && !paused && m_started) {
        // The time paused is no time without pictures.
        m_lastPicture = now;
        m_waits.clear();
    }
    m_paused = paused;
}

bool StallWatch::stalled(qint64 now) const
{
    if (!m_started || m_paused)
        return false;
    if (now - m_lastPicture >= stallMs)
        return true;
    // The queue never holds more than 3 waits, so this is true when it holds exactly 3 and the
    // oldest is still inside the window at now.
    return m_waits.size() >= size_t(rebufferLimit) && now - m_waits.front() <= rebufferWindowMs;
}

bool StallWatch::playedFor(qint64 ms, qint64 now) const
{
    return m_started && !stalled(now) && now - m_firstPicture >= ms;
}
