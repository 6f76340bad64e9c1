#pragma once

#include <QWidget>

// The players' position bar: a slider from 0 to 1 that takes the focus. Dragging with the
// mouse reports start, changes and end; while focused, Left and Right (held too) ask for steps.
// Blue while focused, hovered or dragged.
class ProgressSlider final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSlider(QWidget *parent = nullptr);

    void setValue(double value);
    double value() const { return m_value; }
    bool dragging() const { return m_dragging; }
    // Colours of the played part and of the rest.
    void setColours(const QColor &played, const QColor &rest);

signals:
    void dragStarted();
    void dragMoved(double value);
    void dragEnded(double value);
    // -1 backward, +1 forward; autoRepeat for the repeats of a held key.
    void stepRequested(int direction, bool autoRepeat);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    double valueAt(int x) const;
    void updateAccessibleValue();

    double m_value = 0;
    bool m_dragging = false;
    bool m_hovered = false;
    QColor m_played;
    QColor m_rest;
};
