#pragma once

#include "controls/Screen.h"

class GuideCache;
class Navigator;
class PlaybackReportQueue;

namespace Screen {

// HomePage: the first screen, at the bottom of the stack for the whole run.
struct Home : Declaration<NoArgument, NoResult> {};

} // namespace Screen

// The composition root of the screens: binds every screen the program has to the maker of its
// page, handing the pages the services of the run (the media-server players' reports on their
// way, the programme guide last loaded). A screen declared but not registered here is not part
// of the program yet.
void registerScreens(Navigator &navigator, PlaybackReportQueue &reports, GuideCache &guides);
