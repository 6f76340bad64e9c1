#include "app/Screens.h"

#include "atv/ChannelListAddPage.h"
#include "atv/ChannelListEditPage.h"
#include "atv/TvPlayerPage.h"
#include "atv/TvSettingPage.h"
#include "controls/Page.h"
#include "setting/SettingsPage.h"

namespace Screens {

Page *make(Screen screen, const QVariant &argument)
{
    switch (screen) {
    case Screen::Settings:
        return new SettingsPage;
    case Screen::TvPlayer:
        return new TvPlayerPage;
    case Screen::TvSources:
        return new TvSettingPage(argument.value<TvSourcesOrigin>());
    case Screen::ChannelListAdd:
        return new ChannelListAddPage;
    case Screen::ChannelListEdit:
        return new ChannelListEditPage(argument.value<MyChannelList>());
    case Screen::MoviesSources:
    case Screen::MusicSources:
    case Screen::MovieHome:
    case Screen::MusicHome:
    case Screen::NetworkFolder:
    case Screen::LocalFolder:
        // The Movies and Music areas' screens are not part of the program yet.
        break;
    }
    return nullptr;
}

Page *make(const HomeRoute &route)
{
    const QVariant source = QVariant::fromValue(route.source);
    switch (route.target) {
    case HomeRoute::Target::TvPlayer:
        return make(Screen::TvPlayer, {});
    case HomeRoute::Target::TvSettings:
        return make(Screen::TvSources, QVariant::fromValue(TvSourcesOrigin::Home));
    case HomeRoute::Target::MoviesSettings:
        return make(Screen::MoviesSources, {});
    case HomeRoute::Target::MusicSettings:
        return make(Screen::MusicSources, {});
    case HomeRoute::Target::MovieHome:
        return make(Screen::MovieHome, source);
    case HomeRoute::Target::MusicHome:
        return make(Screen::MusicHome, {});
    case HomeRoute::Target::NetworkFolder:
        return make(Screen::NetworkFolder, source);
    case HomeRoute::Target::LocalFolder:
        return make(Screen::LocalFolder, source);
    }
    return nullptr;
}

} // namespace Screens
