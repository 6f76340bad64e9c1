/*
 * Maps Qt media key codes to player actions, and decides whether an action flips playback given
 * the current state; any key outside the six media keys yields no action.
 */
#include "core/MediaKeys.h"

#include <Qt>

namespace MediaKeys {

std::optional<Action> actionOf(int key)
{
    switch (key) {
    case Qt::Key_MediaTogglePlayPause:
        return Action::TogglePlayPause;
    case Qt::Key_MediaPlay:
        return Action::Play;
    case Qt::Key_MediaPause:
        return Action::Pause;
    case Qt::Key_MediaStop:
        return Action::Stop;
    case Qt::Key_MediaNext:
        return Action::Next;
    case Qt::Key_MediaPrevious:
        return Action::Previous;
    default:
        return std::nullopt;
    }
}

// Play while already playing and Pause while already paused do nothing; Stop, Next and Previous
// never count as flipping playback.
bool togglesPlay(Action action, bool playing)
{
    return action == Action::TogglePlayPause || (action == Action::Play && !playing)
        || (action == Action::Pause && playing);
}

} // namespace MediaKeys
