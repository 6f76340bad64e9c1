#pragma once

#include "controls/FocusButton.h"

// A home-screen tile: an icon and a label on a rounded tile that turns blue while focused
// or hovered.
class HomeTile final : public FocusButton {
    Q_OBJECT
public:
    HomeTile(QChar glyph, const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }

protected:
    QPainterPath outline() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyUnits();
    QChar m_glyph;
    QString m_label;
};
