#pragma once

#include "controls/FocusButton.h"

// A filled button with white text: grey by default, or another colour; a grey or tile-coloured
// one turns blue while focused or hovered, another darkens with a white ring.
class TextButton final : public FocusButton {
    Q_OBJECT
public:
    explicit TextButton(const QString &text, QWidget *parent = nullptr);

    void setFill(const QColor &fill);
    void setTextPixelSize(int px);
    // A small icon-font glyph in the top right corner (a null QChar: none), such as a tick.
    void setCornerGlyph(QChar glyph);
    QChar cornerGlyph() const { return m_corner; }
    QSize sizeHint() const override;

protected:
    QPainterPath outline() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    int m_textPx = 24;
    QChar m_corner;
};
