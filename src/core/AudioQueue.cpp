/*
 * Holds a track index over a fixed count: next and previous wrap, select ignores indices out of
 * range, and onCompleted repeats, advances or yields nothing.
 */
#include "core/AudioQueue.h"

#include <algorithm>

AudioQueue::AudioQueue(int count, int index)
    : m_count(std::max(0, count))
    , m_index(std::clamp(index, 0, std::max(0, count - 1)))
{
}

int AudioQueue::next()
{
    if (m_count > 0)
        m_index = m_index >= m_count - 1 ? 0 : m_index + 1;
    return m_index;
}

int AudioQueue::previous()
{
    if (m_count > 0)
        m_index = m_index <= 0 ? m_count - 1 : m_index - 1;
    return m_index;
}

void AudioQueue::select(int index)
{
    if (index >= 0 && index < m_count)
        m_index = index;
}

std::optional<int> AudioQueue::onCompleted()
{
    if (m_failed || m_count == 0)
        return std::nullopt;
    if (m_loop == Loop::Single)
        return m_index;
    return next();
}
