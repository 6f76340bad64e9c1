#pragma once

#include <QMetaType>

// The screens one screen can open. Screens never construct each other: they ask the
// navigator for a screen by this name (with its arguments in a QVariant), and the
// application root makes it.
enum class Screen {
    Settings,
    TvPlayer,
    TvSources,         // argument: TvSourcesOrigin
    ChannelListAdd,
    ChannelListEdit,   // argument: the MyChannelList to rename
    MoviesSources,
    MusicSources,
    MovieHome,         // argument: the NetworkFolder of the account
    MusicHome,
    NetworkFolder,     // argument: the NetworkFolder to browse
    LocalFolder,       // argument: the NetworkFolder to browse
};

// Where the channel-list sources screen was opened from: the home screen (activating a list
// replaces it by the player) or the channel menu (it announces the new list and closes).
enum class TvSourcesOrigin { Home, Menu };
Q_DECLARE_METATYPE(TvSourcesOrigin)
