#pragma once

#include <QPointer>
#include <QWidget>

// The modal loading spinner drawn above the current screen while a screen waits for the
// network (LoadingTokens shows and removes it). While shown it takes all mouse and key input;
// Back (Escape) asks for the waits to be cancelled. UI thread only.
class LoadingOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget *host);

    // The control that had the focus before the overlay took it.
    QWidget *previousFocus() const { return m_previousFocus; }
    void setPreviousFocus(QWidget *widget) { m_previousFocus = widget; }

signals:
    void backRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_spinner = nullptr;
    QPointer<QWidget> m_previousFocus;
    bool m_escapePressed = false;
};
