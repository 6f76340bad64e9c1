/*
 * Holds the state of a seek bar: the position and duration in whole seconds, their formatted
 * texts, and a progress from 0 to 1. Player reports arrive through onPosition and onDuration and
 * are ignored while m_seeking is set by stepTo, dragStart or dragEnd, so the bar shows the user's
 * target instead of jumping back. The bool results tell the caller whether the display changed.
 */
#include "core/SeekTimeline.h"

#include "tool/Formatting.h"

#include <algorithm>
#include <cmath>

using std::chrono::milliseconds;

double SeekTimeline::fraction(int seconds) const
{
    // Without a duration the quotient means nothing; the bar stays within 0 to 1.
    if (m_durationSeconds <= 0)
        return 0;
    // Past the duration, m_overrun decides whether the bar shows as full or empty.
    if (seconds > m_durationSeconds)
        return m_overrun == Overrun::End ? 1 : 0;
    return std::max(0.0, double(seconds) / m_durationSeconds);
}

bool SeekTimeline::onPosition(milliseconds position, std::optional<milliseconds> duration)
{
    // Truncates to whole seconds (1999 ms gives 1), so any report under one second is ignored.
    const qint64 s = position.count() / 1000;
    if (s <= 0 || m_seeking)
        return false;
    const milliseconds d = duration.value_or(milliseconds(0));
    m_positionSeconds = int(s);
    m_durationSeconds = int(d.count() / 1000);
    m_positionText = durationFomat(position);
    m_durationText = durationFomat(d);
    m_progress = fraction(m_positionSeconds);
    return true;
}

bool SeekTimeline::onDuration(std::optional<milliseconds> duration)
{
    if (m_seeking)
        return false;
    const milliseconds d = duration.value_or(milliseconds(0));
    m_durationSeconds = int(d.count() / 1000);
    m_durationText = durationFomat(d);
    // A new duration rescales the progress of the position already held.
    m_progress = fraction(m_positionSeconds);
    return true;
}

int SeekTimeline::forwardTarget() const
{
    const int target = m_positionSeconds + stepSeconds;
    // Stepping to or past the end lands endMarginSeconds before it, never below 0. With an unknown
    // duration of 0, every target lands at 0.
    if (target >= m_durationSeconds)
        return std::max(0, m_durationSeconds - endMarginSeconds);
    return target;
}

int SeekTimeline::backwardTarget() const
{
    // A position of stepSeconds or less goes back to 0.
    return m_positionSeconds < stepSeconds + 1 ? 0 : m_positionSeconds - stepSeconds;
}

void SeekTimeline::stepTo(int targetSeconds)
{
    m_seeking = true;
    m_positionSeconds = targetSeconds;
    m_positionText = durationFomat(std::chrono::seconds(targetSeconds));
    m_progress = fraction(targetSeconds);
}

void SeekTimeline::dragStart()
{
    m_seeking = true;
}

void SeekTimeline::dragChange(double value)
{
    m_progress = std::clamp(value, 0.0, 1.0);
}

int SeekTimeline::dragEnd(double value, std::optional<milliseconds> duration)
{
    // Set here as well, which keeps player reports out until the seek is done.
    m_seeking = true;
    m_progress = std::clamp(value, 0.0, 1.0);
    const qint64 durationSeconds = duration.value_or(milliseconds(0)).count() / 1000;
    // For example, a value of 0.5 over 125 s gives 62.5, which std::round turns into 63.
    const int target = int(std::round(double(durationSeconds) * m_progress));
    m_positionText = durationFomat(std::chrono::seconds(target));
    return target;
}
