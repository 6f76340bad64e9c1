#pragma once

#include "controls/Screen.h"
#include "models/MyChannelList.h"

// The screens of live TV.
namespace Screen {

// TvPlayerPage: the channels of the active list.
struct TvPlayer : Declaration<NoArgument, NoResult> {};

// TvSettingPage: the channel-list sources; activating a list replaces the screen by the player.
struct TvSources : Declaration<NoArgument, NoResult> {};
// The same screen opened from the channel menu: it closes with the list activated.
struct TvSourceChoice : Declaration<NoArgument, MyChannelList> {};

// ChannelListAddPage: closes with the new source.
struct ChannelListAdd : Declaration<NoArgument, MyChannelList> {};


} // namespace Screen
