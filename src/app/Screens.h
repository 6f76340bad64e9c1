#pragma once

#include "app/HomeRouter.h"

class Page;

// Makes the screen a home tile leads to, or nullptr for an area whose screens the program
// does not have yet (the tile then opens nothing).
namespace Screens {
Page *make(const HomeRoute &route);
}
