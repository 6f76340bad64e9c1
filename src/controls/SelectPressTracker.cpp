/*
 * Tracks one hold of Select in two fields, the time of its first key-down and whether its long
 * press fired, and turns each event into an action. Other keys pass as presses on key-down.
 */
#include "controls/SelectPressTracker.h"

SelectPressTracker::Action SelectPressTracker::onEvent(Kind kind, bool select, qint64 nowMs)
{
    switch (kind) {
    case Kind::KeyDown:
        if (!select)
            return Action::Pressed;
        if (m_longFired)
            return Action::None;
        if (!m_pressTime) {
            m_pressTime = nowMs;
            return Action::None;
        }
        // e.g. a press at 1000 ms, a repeat at 1400 gives None, one at 1510 gives LongPressed (510
        // ≥ 500).
        if (nowMs - *m_pressTime >= longPressMs) {
            m_pressTime.reset();
            m_longFired = true;
            return Action::LongPressed;
        }
        return Action::None;
    case Kind::KeyUp:
        // Another key let go while Select is held neither ends nor completes the press.
        if (!select)
            return Action::Ignore;
        m_longFired = false;
        // A release after a long press finds no press time (cleared when it fired) and does
        // nothing.
        if (!m_pressTime)
            return Action::Ignore;
        m_pressTime.reset();
        return Action::Pressed;
    case Kind::Other:
        break;
    }
    return Action::None;
}
