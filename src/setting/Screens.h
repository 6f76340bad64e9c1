#pragma once

#include "controls/Screen.h"

// The screens of the settings.
namespace Screen {

// SettingsPage.
struct Settings : Declaration<NoArgument, NoResult> {};

} // namespace Screen
