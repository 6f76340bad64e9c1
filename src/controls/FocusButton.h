#pragma once

#include <QAbstractButton>
#include <QPainterPath>

class QTimer;

// Base of every clickable control: takes the focus from keys and clicks, and is activated by
// Select, Enter or Return (on release, like a click) or a mouse click. Arrow keys are left to
// the directional focus movement. A mouse press held for 500 ms emits longPressed() instead
// of a click. Subclasses paint their look with highlighted() (the focus, or a mouse press);
// the mouse pointer over a control that does not have the focus is drawn unlike the focus,
// as a light wash over the control's outline(), so only one control ever looks focused.
class FocusButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FocusButton(QWidget *parent = nullptr);

    bool highlighted() const { return hasFocus() || isDown(); }
    bool hovered() const { return underMouse() && !highlighted(); }
    // The wash drawn over a hovered control.
    static QColor hoverWash() { return QColor(255, 255, 255, 40); }
    static bool isActivateKey(int key);

    static constexpr int longPressMs = 500;

signals:
    void longPressed();

protected:
    // The control's shape, for the hover wash: its rectangle unless it draws a rounder one.
    virtual QPainterPath outline() const;
    bool event(QEvent *event) override;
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
