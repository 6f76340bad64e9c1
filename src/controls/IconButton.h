#pragma once

#include "controls/FocusButton.h"

// A button showing one glyph of the icon font, optionally with a label under or beside it.
// Plain, the glyph turns blue while focused. With a fill, the button is a rounded block of that
// colour that turns blue while focused, and the glyph keeps its own colour (white unless set:
// a red heart stays red under the focus).
class IconButton final : public FocusButton {
    Q_OBJECT
public:
    explicit IconButton(QChar glyph, QWidget *parent = nullptr);

    void setGlyph(QChar glyph);
    QChar glyph() const { return m_glyph; }
    void setGlyphPixelSize(int px);
    void setLabel(const QString &label, int pixelSize);
    // The label beside the glyph instead of under it (a title bar's text button).
    void setLabelBeside(bool beside);
    QString label() const { return m_label; }
    void setFill(const QColor &fill);
    void setGlyphColour(const QColor &colour);
    QColor glyphColour() const { return m_glyphColour; }
    QSize sizeHint() const override;

protected:
    QPainterPath outline() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QChar m_glyph;
    int m_glyphPx = 16;
    QString m_label;
    int m_labelPx = 12;
    bool m_beside = false;
    QColor m_fill;
    QColor m_glyphColour{Qt::white};
};
