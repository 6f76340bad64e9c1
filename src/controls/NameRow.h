#pragma once

#include "controls/FocusButton.h"

// A row of a saved source or server: its name in white on the tile colour, blue while
// focused or hovered.
class NameRow final : public FocusButton {
    Q_OBJECT
public:
    explicit NameRow(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
