#include "app/Screens.h"

#include "atv/TvPlayerPage.h"
#include "atv/TvSettingPage.h"
#include "controls/Page.h"

namespace Screens {

Page *make(const HomeRoute &route)
{
    switch (route.target) {
    case HomeRoute::Target::TvPlayer:
        return new TvPlayerPage;
    case HomeRoute::Target::TvSettings:
        return new TvSettingPage(QStringLiteral("home"));
    case HomeRoute::Target::MoviesSettings:
    case HomeRoute::Target::MusicSettings:
    case HomeRoute::Target::MovieHome:
    case HomeRoute::Target::MusicHome:
    case HomeRoute::Target::NetworkFolder:
    case HomeRoute::Target::LocalFolder:
        // The Movies and Music areas' screens are not part of the program yet.
        break;
    }
    return nullptr;
}

} // namespace Screens
