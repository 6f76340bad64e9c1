#pragma once

#include "controls/Screen.h"

class Navigator;
class PlaybackReportQueue;

namespace Screen {

// HomePage: the first screen, at the bottom of the stack for the whole run.
struct Home : Declaration<NoArgument, NoResult> {};

} // namespace Screen

// The composition root of the screens: binds every screen the program has to the maker of its
// page. A screen declared but not registered here is not part of the program yet. reports:
// the application's, handed to the media-server players.
void registerScreens(Navigator &navigator, PlaybackReportQueue &reports);
