#pragma once

#include "controls/FocusButton.h"

// A row of a folder browser: a folder or document symbol, the entry's name, and at the right
// end its size or date, on one line (line breaks in a name are drawn as spaces). Blue while
// focused or hovered.
class FileRow final : public FocusButton {
    Q_OBJECT
public:
    FileRow(bool folder, const QString &name, const QString &detail, QWidget *parent = nullptr);

    QString detail() const { return m_detail; }
    static int rowHeight();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_folder;
    QString m_detail;
};
