#pragma once

#include <QAbstractButton>

class QTimer;

// Base of every clickable control: takes the focus from keys and clicks, and is activated by
// Select, Enter or Return (on release, like a click) or a mouse click. Arrow keys are left to
// the directional focus movement. A mouse press held for 500 ms emits longPressed() instead
// of a click. Subclasses paint; focused() and hovered() tell the highlight.
class FocusButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FocusButton(QWidget *parent = nullptr);

    bool highlighted() const { return hasFocus() || underMouse() || isDown(); }
    static bool isActivateKey(int key);

    static constexpr int longPressMs = 500;

signals:
    void longPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Plain look: the text in white, on blue while highlighted.
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_keyDown = false;
    bool m_longFired = false;
    QTimer *m_longTimer;
};
