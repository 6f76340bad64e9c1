#pragma once

#include <optional>

// The media keys of remotes and keyboards, as the players act on them.
namespace MediaKeys {

enum class Action { TogglePlayPause, Play, Pause, Stop, Next, Previous };

// The action of a Qt key code; nullopt for any other key.
std::optional<Action> actionOf(int key);

} // namespace MediaKeys
