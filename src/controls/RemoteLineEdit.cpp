#include "controls/RemoteLineEdit.h"

#include <QKeyEvent>

void RemoteLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // At an end of the text the arrow towards it leaves the field, as Up and Down do (to the
    // scheme chooser before an address field).
    const bool plain = !hasSelectedText() && event->modifiers() == Qt::NoModifier;
    if (plain && ((event->key() == Qt::Key_Left && cursorPosition() == 0)
                  || (event->key() == Qt::Key_Right && cursorPosition() == text().size()))) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RemoteLineEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

bool RemoteLineEdit::event(QEvent *event)
{
    // The field would claim Escape as a shortcut of its own and keep it from the screen.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}
