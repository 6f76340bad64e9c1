#pragma once

#include "controls/FocusButton.h"

// A source tile of the library sources screens: a symbol above a one-line title, on the tile
// colour, blue while focused or hovered. Its list reports Select, long Select and clicks.
class FolderCard final : public FocusButton {
    Q_OBJECT
public:
    FolderCard(QChar icon, const QString &title, QWidget *parent = nullptr);

    // 72 units high, one and a half times as wide.
    static QSize cardSize();

protected:
    QPainterPath outline() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QChar m_icon;
};
