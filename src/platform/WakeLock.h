#pragma once

#include <QObject>

#include <optional>

// Keeps the display awake while active: the desktop's screen-saver inhibition on Linux
// (org.freedesktop.ScreenSaver over the session bus), the execution-state call on Windows.
// A failure to set it up is written to the diagnostic log and changes nothing else.
// UI thread only; released on destruction.
class WakeLock final : public QObject {
    Q_OBJECT

public:
    explicit WakeLock(QObject *parent = nullptr);
    ~WakeLock() override;

    // A refused request is not repeated until the wish changes (set inactive, then active).
    void setActive(bool active);
    bool isActive() const { return m_wanted; }
    // Whether an Inhibit request awaits its answer.
    bool isRequestPending() const { return m_requestPending; }

private:
    void apply();

    bool m_wanted = false;
    bool m_requestPending = false;
    uint m_cookie = 0;   // 0: not inhibiting
    quint64 m_wish = 0;  // counts changes of the wish
    std::optional<quint64> m_refusedWish;   // the wish whose Inhibit was refused
};
