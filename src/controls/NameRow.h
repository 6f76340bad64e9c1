#pragma once

#include "controls/FocusButton.h"

// A row of a saved source, a server or a song: its name in white on the tile colour and, at
// the row's end, an optional detail (a song's duration); blue while focused, lightened under
// the pointer.
class NameRow final : public FocusButton {
    Q_OBJECT
public:
    explicit NameRow(const QString &name, const QString &detail = QString(), QWidget *parent = nullptr);

    const QString &detail() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_detail;
};
