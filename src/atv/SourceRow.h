#pragma once

#include "controls/FocusButton.h"

// A channel-list source row: its name in white on the tile colour, blue while focused or
// hovered.
class SourceRow final : public FocusButton {
    Q_OBJECT
public:
    explicit SourceRow(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
