#include "app/Screens.h"

#include "atv/ChannelListAddPage.h"
#include "atv/ChannelListEditPage.h"
#include "atv/TvPlayerPage.h"
#include "atv/TvSettingPage.h"
#include "controls/Page.h"
#include "files/FolderPickerPage.h"
#include "files/LibrarySettingPage.h"
#include "files/LocalFilesPage.h"
#include "files/WebdavEditPage.h"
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
        return new MoviesSettingPage(argument.value<LibraryOrigin>());
    case Screen::MusicSources:
        return new MusicSettingPage(argument.value<LibraryOrigin>());
    case Screen::LocalFolder:
        return new LocalFilesPage(argument.value<BrowseFolder>());
    case Screen::SourceRename:
        return new WebdavEditPage(argument.value<NetworkFolder>());
    case Screen::FolderPicker:
        return new FolderPickerPage(argument.toString());
    case Screen::MovieHome:
    case Screen::MusicHome:
    case Screen::NetworkFolder:
    case Screen::WebdavList:
    case Screen::MediaServerAdd:
    case Screen::FileVideoPlayer:
    case Screen::AudioPlayer:
    case Screen::PhotoViewer:
        // Not part of the program yet.
        break;
    }
    return nullptr;
}

bool available(Screen screen)
{
    switch (screen) {
    case Screen::MovieHome:
    case Screen::MusicHome:
    case Screen::NetworkFolder:
    case Screen::WebdavList:
    case Screen::MediaServerAdd:
    case Screen::FileVideoPlayer:
    case Screen::AudioPlayer:
    case Screen::PhotoViewer:
        return false;
    default:
        return true;
    }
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
        return make(Screen::MoviesSources, QVariant::fromValue(LibraryOrigin::Home));
    case HomeRoute::Target::MusicSettings:
        return make(Screen::MusicSources, QVariant::fromValue(LibraryOrigin::Home));
    case HomeRoute::Target::MovieHome:
        return make(Screen::MovieHome, source);
    case HomeRoute::Target::MusicHome:
        return make(Screen::MusicHome, {});
    case HomeRoute::Target::NetworkFolder:
        return make(Screen::NetworkFolder, QVariant::fromValue(BrowseFolder::root(route.source)));
    case HomeRoute::Target::LocalFolder:
        return make(Screen::LocalFolder, QVariant::fromValue(BrowseFolder::root(route.source)));
    }
    return nullptr;
}

} // namespace Screens
