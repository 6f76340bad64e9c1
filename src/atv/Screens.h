#pragma once

#include "controls/Screen.h"
#include "models/MyChannelList.h"

// Where the channel-list sources screen was opened from: the home screen (activating a list
// replaces it by the player) or the channel menu (it announces the new list and closes).
enum class TvSourcesOrigin { Home, Menu };

// The screens of live TV.
namespace Screen {

// TvPlayerPage: the channels of the active list.
struct TvPlayer : Declaration<NoArgument, NoResult> {};

// TvSettingPage: the channel-list sources.
struct TvSources : Declaration<TvSourcesOrigin, NoResult> {};

// ChannelListAddPage: closes with the new source.
struct ChannelListAdd : Declaration<NoArgument, MyChannelList> {};


} // namespace Screen
