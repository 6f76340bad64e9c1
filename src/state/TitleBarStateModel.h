#pragma once

#include <QObject>

// The shared window flags every title bar and player watches. One instance for the whole
// run, made at start-up with all flags false; every change emits changed(). UI thread only.
class TitleBarStateModel final : public QObject {
    Q_OBJECT
public:
    static TitleBarStateModel &instance();

    bool isFullScreen() const { return m_fullScreen; }
    bool isMaxMized() const { return m_maxMized; }
    bool isAlwaysOntop() const { return m_alwaysOntop; }

    void setIsFullScreen(bool v);
    void setIsMaxMized(bool v);
    void setIsAlwaysOntop(bool v);
    // Back to all flags false (start-up, tests).
    void reset();

signals:
    void changed();

private:
    TitleBarStateModel() = default;
    bool m_fullScreen = false;
    bool m_maxMized = false;
    bool m_alwaysOntop = false;
};
