#pragma once

#include "controls/FocusButton.h"

// A button showing one glyph of the icon font, optionally with a label under it; the glyph
// turns blue (or the background does, with a highlight colour) while focused or hovered.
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
};
