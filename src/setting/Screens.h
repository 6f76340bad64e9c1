#pragma once

#include "controls/Screen.h"

// The screens of the settings.
namespace Screen {

// SettingsPage.
struct Settings {
    using Argument = NoArgument;
    using Result = NoResult;
};

} // namespace Screen
