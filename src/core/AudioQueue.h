#pragma once

#include <optional>

// The audio player's order of tracks: previous and next wrap around the list in either loop
// mode; at the end of a track the list loop moves on (wrapping) and the single loop plays the
// same track again. After an error of the engine, the end of a track moves nowhere. Any thread.
class AudioQueue final {
public:
    enum class Loop { List, Single };

    AudioQueue(int count, int index);

    int index() const { return m_index; }
    int count() const { return m_count; }
    Loop loop() const { return m_loop; }
    void setLoop(Loop loop) { m_loop = loop; }
    bool failed() const { return m_failed; }
    void setFailed() { m_failed = true; }

    int next();
    int previous();
    void select(int index);
    // The track to play when the current one ends, or nullopt.
    std::optional<int> onCompleted();

private:
    int m_count;
    int m_index;
    Loop m_loop = Loop::List;
    bool m_failed = false;
};
