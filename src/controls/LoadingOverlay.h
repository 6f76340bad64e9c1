#pragma once

#include <QPointer>
#include <QWidget>

class LoadingToken;

// The modal loading spinner drawn above the current screen while a screen waits for the
// network. Shown while a LoadingToken lives (nested tokens are counted). While shown it
// takes all mouse and key input; Back (Escape) cancels the requests the tokens own.
// UI thread only.
class LoadingOverlay final : public QWidget {
    Q_OBJECT
public:
    static void setHost(QWidget *host);
    static bool isShowing();
    // Raises the overlay above the screens again and gives it the focus, when it is shown;
    // the navigator calls it after stacking its screens.
    static void keepOnTop();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class LoadingToken;
    static void show();
    static void dismiss();

    explicit LoadingOverlay(QWidget *host);
    QWidget *m_spinner = nullptr;
    QPointer<QWidget> m_previousFocus;
    bool m_escapePressed = false;
};
