#pragma once

#include <QLineEdit>

// A one-line text field driven by remote: Up and Down leave the field for the directional
// focus movement; Left and Right move the text cursor, and leave the field at the start and
// the end of the text; Escape goes on to the screen as the remote's back key.
class RemoteLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
};
