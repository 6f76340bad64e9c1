#pragma once

#include "models/NetworkFolder.h"

class SettingsStore;

// Where each home tile leads, decided from the stored state.
struct HomeRoute {
    enum class Target {
        TvPlayer,
        TvSettings,
        MoviesSettings,
        MusicSettings,
        MovieHome,
        MusicHome,
        NetworkFolder,
        LocalFolder,
    };
    Target target;
    NetworkFolder source;   // for MovieHome, NetworkFolder and LocalFolder
};

namespace HomeRouter {

HomeRoute tv(const SettingsStore &store);
HomeRoute movies(const SettingsStore &store);
HomeRoute music(const SettingsStore &store);

// A local source whose folder is gone leads to its area's sources screen; other types lead
// nowhere (nullopt).
std::optional<HomeRoute> missingLocalFolder(const NetworkFolder &source);

} // namespace HomeRouter
