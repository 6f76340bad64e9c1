#pragma once

#include <QString>

#include <optional>

class SettingsStore;

// Where file videos were left, by address (a local path or a WebDAV URL), kept sealed in the
// settings store for resuming. At most `capacity` addresses; the one left longest ago goes
// first. A position too near the start or the end is not worth resuming and forgets the
// address instead. UI thread only (the store's rule).
class ResumePositions final {
public:
    static constexpr int capacity = 300;
    // Positions below this many seconds, or this near the end, are not kept.
    static constexpr int minimumSeconds = 10;
    static constexpr int endMarginSeconds = 15;

    explicit ResumePositions(SettingsStore &store);

    // Whole seconds to resume at, or nullopt.
    std::optional<int> positionOf(const QString &address) const;
    // Keeps where the video was left (durationSeconds 0 when unknown).
    void remember(const QString &address, int positionSeconds, int durationSeconds);
    void forget(const QString &address);

    static bool worthKeeping(int positionSeconds, int durationSeconds);

private:
    SettingsStore &m_store;
};
