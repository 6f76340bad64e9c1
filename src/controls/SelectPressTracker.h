#pragma once

#include <QtGlobal>

#include <optional>

// Tells a short press of Select from a long one, from key events and the wall clock.
// A short press acts once, on release; a long press acts once, at the first key-down
// (auto-repeat) at least 500 ms after the press; the rest of that hold, its release included,
// does nothing.
class SelectPressTracker final {
public:
    enum class Kind { KeyDown, KeyUp, Other };
    enum class Action {
        None,          // answer "handled", call nothing
        Ignore,        // answer "ignored", call nothing
        Pressed,       // call "on key pressed" and answer what it answers
        LongPressed,   // call "on key long pressed" (or answer "ignored" without one)
    };

    static constexpr qint64 longPressMs = 500;

    // select: the key is Select (or Enter/Return, which act as Select).
    Action onEvent(Kind kind, bool select, qint64 nowMs);

private:
    std::optional<qint64> m_pressTime;
    // A long press fired and the key is still held: later repeats must not start a new press.
    bool m_longFired = false;
};
