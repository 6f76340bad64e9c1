#pragma once

#include "controls/FocusButton.h"

// A folder row of the WebDAV folder picker: a folder symbol and the name, and at the right a
// "Select Folder" button. Select on the name opens the folder; Right moves to the button
// (Select then chooses the folder), Left back to the name. A click on either part acts on it.
class SelectFolderRow final : public FocusButton {
    Q_OBJECT
public:
    SelectFolderRow(const QString &name, const QString &buttonText, QWidget *parent = nullptr);

    bool buttonFocused() const { return m_onButton; }
    void setButtonFocused(bool on);
    // Where the last click landed: on the button or on the name.
    bool clickedButton() const { return m_clickedButton; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRect buttonRect() const;
    void updateAccessibleName();

    QString m_buttonText;
    bool m_onButton = false;
    bool m_clickedButton = false;
};
