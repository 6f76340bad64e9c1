#pragma once

#include <QObject>

// Keeps the display from dimming or sleeping while held: the desktop's screen-saver
// inhibition on Linux (org.freedesktop.ScreenSaver over the session bus), the
// execution-state call on Windows. Failure to set it up is written to the diagnostic log
// and changes nothing else. UI thread only.
class WakeLock final : public QObject {
    Q_OBJECT
public:
    explicit WakeLock(QObject *parent = nullptr);
    ~WakeLock() override;

    // Asynchronous; nobody waits for it.
    void enable();
    void disable();
    bool active() const { return m_active; }

private:
    quint32 m_cookie = 0;
    bool m_active = false;
};
