/*
 * Declares a widget that ignores mouse and focus and animates only while visible; paintEvent reads
 * m_angle, which the animation updates.
 */
#pragma once

#include <QWidget>

class QVariantAnimation;

// A white rotating ring; spins while visible.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_rotation;
    int m_angle = 0;
};
