#pragma once

#include "controls/FocusButton.h"

// A settings row: the title in white at the left, a forward arrow at the right (after the row's
// value in grey, if it has one), and a thin grey line under it. Its list reports Select, Enter and clicks.
class SettingCell final : public FocusButton {
    Q_OBJECT
public:
    explicit SettingCell(const QString &title, QWidget *parent = nullptr);

    // Height of a row with its line and gaps.
    static int rowHeight();

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    void setValue(const QString &value);

protected:
    QPainterPath outline() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_value;
};
