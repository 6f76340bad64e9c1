#pragma once

#include <QPointer>
#include <QWidget>

// The modal loading spinner drawn above the current screen while a screen waits for the
// network. Shown and dismissed by the waiting code; nested shows are counted. While shown it
// takes all mouse and key input. UI thread only.
class LoadingOverlay final : public QWidget {
    Q_OBJECT
public:
    static void setHost(QWidget *host);
    static void show();
    static void dismiss();
    static bool isShowing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit LoadingOverlay(QWidget *host);
    QWidget *m_spinner = nullptr;
    QPointer<QWidget> m_previousFocus;
};
