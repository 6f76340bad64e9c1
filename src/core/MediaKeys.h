#pragma once

#include <optional>

// The media keys of remotes and keyboards, as the players act on them.
namespace MediaKeys {

enum class Action { TogglePlayPause, Play, Pause, Stop, Next, Previous };

// The action of a Qt key code; nullopt for any other key.
std::optional<Action> actionOf(int key);

// Whether the action turns playback over (play while paused, pause while playing, toggle).
bool togglesPlay(Action action, bool playing);

} // namespace MediaKeys
