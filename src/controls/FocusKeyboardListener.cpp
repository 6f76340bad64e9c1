#include "controls/FocusKeyboardListener.h"

#include "controls/FocusButton.h"
#include "controls/SelectHoldGuard.h"

#include <QDateTime>
#include <QKeyEvent>

FocusKeyboardListener::FocusKeyboardListener(QWidget *child, Handler onKeyPressed, Handler onKeyLongPressed)
    : QObject(child)
    , m_child(child)
    , m_onKeyPressed(std::move(onKeyPressed))
    , m_onKeyLongPressed(std::move(onKeyLongPressed))
{
    child->installEventFilter(this);
}

std::function<qint64()> &FocusKeyboardListener::clock()
{
    static std::function<qint64()> c = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return c;
}

bool FocusKeyboardListener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_child)
        return false;
    const auto type = event->type();
    if (type == QEvent::FocusOut) {
        // A press that loses the focus never completes.
        m_tracker = SelectPressTracker();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (type == QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Auto-repeat arrives as release/press pairs; only the presses count as key-downs.
    if (type == QEvent::KeyRelease && key->isAutoRepeat()) {
        key->accept();
        return true;
    }
    const bool select = FocusButton::isActivateKey(key->key());
    const auto kind = type == QEvent::KeyPress ? SelectPressTracker::Kind::KeyDown : SelectPressTracker::Kind::KeyUp;
    bool handled = true;
    switch (m_tracker.onEvent(kind, select, clock()())) {
    case SelectPressTracker::Action::None:
        handled = true;
        break;
    case SelectPressTracker::Action::Ignore:
        handled = false;
        break;
    case SelectPressTracker::Action::Pressed:
        handled = m_onKeyPressed ? m_onKeyPressed(key->key()) : false;
        break;
    case SelectPressTracker::Action::LongPressed:
        // The rest of the hold is swallowed application-wide, so nothing sees it.
        m_tracker = SelectPressTracker();
        SelectHoldGuard::swallowRestOfHold();
        handled = m_onKeyLongPressed ? m_onKeyLongPressed(key->key()) : false;
        break;
    }
    if (handled) {
        key->accept();
        return true;
    }
    // Let the key go on: the child does not see it, and as it is not accepted the
    // application passes it on to the enclosing widgets.
    key->ignore();
    return true;
}
