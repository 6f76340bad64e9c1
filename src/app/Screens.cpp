#include "app/Screens.h"

#include "atv/ChannelListAddPage.h"
#include "atv/ChannelListEditPage.h"
#include "atv/TvPlayerPage.h"
#include "atv/TvSettingPage.h"
#include "controls/Page.h"
#include "files/AudioPlayerPage.h"
#include "files/FileVideoPlayerPage.h"
#include "files/FolderPickerPage.h"
#include "files/LibrarySettingPage.h"
#include "files/LocalFilesPage.h"
#include "files/NetworkFilesPage.h"
#include "files/PhotoSwiper.h"
#include "files/WebdavAddPage.h"
#include "files/WebdavListPage.h"
#include "files/WebdavSelectFolderPage.h"
#include "files/WebdavEditPage.h"
#include "media_server/MovieHomePage.h"
#include "setting/SettingsPage.h"

namespace Screens {

namespace {

using Maker = Page *(*)(const QVariant &argument);

// Every screen the program has; a screen missing here is not part of the program yet.
const QHash<Screen, Maker> &makers()
{
    static const QHash<Screen, Maker> table{
        {Screen::Settings, [](const QVariant &) -> Page * { return new SettingsPage; }},
        {Screen::TvPlayer, [](const QVariant &) -> Page * { return new TvPlayerPage; }},
        {Screen::TvSources, [](const QVariant &a) -> Page * { return new TvSettingPage(a.value<TvSourcesOrigin>()); }},
        {Screen::ChannelListAdd, [](const QVariant &) -> Page * { return new ChannelListAddPage; }},
        {Screen::ChannelListEdit, [](const QVariant &a) -> Page * { return new ChannelListEditPage(a.value<MyChannelList>()); }},
        {Screen::MoviesSources, [](const QVariant &a) -> Page * { return new MoviesSettingPage(a.value<LibraryOrigin>()); }},
        {Screen::MusicSources, [](const QVariant &a) -> Page * { return new MusicSettingPage(a.value<LibraryOrigin>()); }},
        {Screen::MovieHome, [](const QVariant &a) -> Page * { return new MovieHomePage(a.value<NetworkFolder>()); }},
        {Screen::LocalFolder, [](const QVariant &a) -> Page * { return new LocalFilesPage(a.value<BrowseFolder>()); }},
        {Screen::SourceRename, [](const QVariant &a) -> Page * { return new WebdavEditPage(a.value<NetworkFolder>()); }},
        {Screen::FolderPicker, [](const QVariant &a) -> Page * { return new FolderPickerPage(a.toString()); }},
        {Screen::NetworkFolder, [](const QVariant &a) -> Page * { return new NetworkFilesPage(a.value<BrowseFolder>()); }},
        {Screen::WebdavList, [](const QVariant &) -> Page * { return new WebdavListPage; }},
        {Screen::WebdavAdd, [](const QVariant &) -> Page * { return new WebdavAddPage; }},
        {Screen::WebdavSelectFolder,
         [](const QVariant &a) -> Page * { return new WebdavSelectFolderPage(a.value<BrowseFolder>()); }},
        {Screen::FileVideoPlayer, [](const QVariant &a) -> Page * { return new FileVideoPlayerPage(a.value<FileChoice>()); }},
        {Screen::AudioPlayer, [](const QVariant &a) -> Page * { return new AudioPlayerPage(a.value<FileChoice>()); }},
        {Screen::PhotoViewer, [](const QVariant &a) -> Page * { return new PhotoSwiper(a.value<FileChoice>()); }},
    };
    return table;
}

} // namespace

Page *make(Screen screen, const QVariant &argument)
{
    const Maker maker = makers().value(screen);
    return maker ? maker(argument) : nullptr;
}

bool available(Screen screen)
{
    return makers().contains(screen);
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
