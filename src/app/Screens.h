#pragma once

#include "app/HomeRouter.h"
#include "controls/Screen.h"

#include <QVariant>

class Page;

// The composition root of the screens: makes the page of each screen, or nullptr for a
// screen the program does not have yet.
namespace Screens {
Page *make(Screen screen, const QVariant &argument);
// Whether the program has the screen yet.
bool available(Screen screen);
// The screen a home tile's route leads to.
Page *make(const HomeRoute &route);
}
