#pragma once

#include "controls/FocusButton.h"

#include <functional>

// A settings row: the title in white at the left, a forward arrow at the right, and a thin
// grey line under it. Activated by Select, Enter or a click.
class SettingCell final : public FocusButton {
    Q_OBJECT
public:
    SettingCell(const QString &title, std::function<void()> action, QWidget *parent = nullptr);

    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyUnits();
    QString m_title;
};
