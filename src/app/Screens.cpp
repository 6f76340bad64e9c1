#include "app/Screens.h"

#include "controls/Page.h"

namespace Screens {

Page *make(const HomeRoute &route)
{
    switch (route.target) {
    case HomeRoute::Target::TvPlayer:
    case HomeRoute::Target::TvSettings:
    case HomeRoute::Target::MoviesSettings:
    case HomeRoute::Target::MusicSettings:
    case HomeRoute::Target::MovieHome:
    case HomeRoute::Target::MusicHome:
    case HomeRoute::Target::NetworkFolder:
    case HomeRoute::Target::LocalFolder:
        break;
    }
    return nullptr;
}

} // namespace Screens
