#pragma once

#include "controls/FocusButton.h"

#include <functional>

class FocusList;

// A tab of a tab row: its name in bold, underlined while it is the current tab.
class TabButton final : public FocusButton {
    Q_OBJECT
public:
    TabButton(const QString &name, bool current, QWidget *parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    // Makes row a tab row: one TabButton per entry, named by name(index) and current while
    // isCurrent(index), of one size, aligned to the start and scrolling sideways.
    static void setUpRow(FocusList *row, std::function<QString(int)> name, std::function<bool(int)> isCurrent);
    // Moves the underline of row from the tab at from to the tab at to (either may be -1).
    static void moveCurrent(FocusList *row, int from, int to);

protected:
    void paintEvent(QPaintEvent *event) override;
    QPainterPath outline() const override;

private:
    bool m_current;
};
