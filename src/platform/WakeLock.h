#pragma once

#include <QObject>

// Keeps the display awake while active: the desktop's screen-saver inhibition on Linux
// (org.freedesktop.ScreenSaver over the session bus), the execution-state call on Windows.
// A failure to set it up is written to the diagnostic log and changes nothing else.
// UI thread only; released on destruction.
class WakeLock final : public QObject {
    Q_OBJECT

public:
    explicit WakeLock(QObject *parent = nullptr);
    ~WakeLock() override;

    void setActive(bool active);
    bool isActive() const { return m_wanted; }

private:
    void apply();

    bool m_wanted = false;
    bool m_requestPending = false;
    uint m_cookie = 0;   // 0: not inhibiting
};
