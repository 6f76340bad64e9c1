/*
 * Fills the navigator with one page maker per screen, each a lambda that takes the screen's
 * argument (NoArgument when it has none) and returns a new page. The makers are only stored here
 * and run later, each time the navigator opens that screen, so whatever they capture must still be
 * alive then. The two run-wide services, the GuideCache and the PlaybackReportQueue, are captured
 * by reference or address, never copied. Every page of a given screen therefore shares the one
 * object the caller passed in, and the caller has to keep that object alive for as long as pages
 * can be made.
 */
#include "app/Screens.h"

#include "app/HomePage.h"
#include "atv/ChannelListAddPage.h"
#include "atv/Screens.h"
#include "atv/TvPlayerPage.h"
#include "atv/TvSettingPage.h"
#include "controls/Navigator.h"
#include "controls/RenamePage.h"
#include "files/AudioPlayerPage.h"
#include "files/FileVideoPlayerPage.h"
#include "files/FolderPickerPage.h"
#include "files/LibrarySettingPage.h"
#include "files/LocalFilesPage.h"
#include "files/NetworkFilesPage.h"
#include "files/PhotoSwiper.h"
#include "files/Screens.h"
#include "files/WebdavAddPage.h"
#include "files/WebdavListPage.h"
#include "files/WebdavSelectFolderPage.h"
#include "media_server/MediaServerAddPage.h"
#include "media_server/MovieDetailPage.h"
#include "media_server/MovieHomePage.h"
#include "media_server/MovieSearchPage.h"
#include "media_server/SeriesDetailPage.h"
#include "media_server/ServerVideoPlayerPage.h"
#include "media_server/MusicDetailPage.h"
#include "media_server/MusicHomePage.h"
#include "media_server/MusicSearchPage.h"
#include "media_server/Screens.h"
#include "setting/Screens.h"
#include "setting/SettingsPage.h"

using Screen::NoArgument;

void registerScreens(Navigator &nav, PlaybackReportQueue &reports, GuideCache &guides)
{
    nav.registerScreen<Screen::Home>([](NoArgument) { return new HomePage; });
    nav.registerScreen<Screen::Settings>([](NoArgument) { return new SettingsPage; });
    // Names the screen registered just above as the navigator's settings screen.
    nav.setSettingsScreen<Screen::Settings>();

    // The cache is captured by reference, so every TV player page gets the caller's one GuideCache
    // rather than its own copy.
    nav.registerScreen<Screen::TvPlayer>([&guides](NoArgument) { return new TvPlayerPage(guides); });
    nav.registerScreen<Screen::TvSources>([](NoArgument) { return new TvSettingPage; });
    nav.registerScreen<Screen::TvSourceChoice>([](NoArgument) { return new TvSourceChoicePage; });
    nav.registerScreen<Screen::ChannelListAdd>([](NoArgument) { return new ChannelListAddPage; });

    nav.registerScreen<Screen::MoviesSources>([](NoArgument) { return new MoviesSettingPage; });
    nav.registerScreen<Screen::MusicSources>([](NoArgument) { return new MusicSettingPage; });
    // Both choice screens build the same page class, told apart only by the SourceStore area
    // passed in.
    nav.registerScreen<Screen::MoviesSourceChoice>(
        [](NoArgument) { return new LibrarySourceChoicePage(SourceStore::Area::Movie); });
    nav.registerScreen<Screen::MusicSourceChoice>(
        [](NoArgument) { return new LibrarySourceChoicePage(SourceStore::Area::Music); });
    // Folder screens get the BrowseFolder to open as their argument, so one page class serves any
    // folder.
    nav.registerScreen<Screen::LocalFolder>([](const BrowseFolder &folder) { return new LocalFilesPage(folder); });
    nav.registerScreen<Screen::NetworkFolder>([](const BrowseFolder &folder) { return new NetworkFilesPage(folder); });
    nav.registerScreen<Screen::Rename>([](const QString &name) { return new RenamePage(name); });
    nav.registerScreen<Screen::FolderPicker>([](NoArgument) { return new FolderPickerPage; });
    nav.registerScreen<Screen::WebdavList>([](NoArgument) { return new WebdavListPage; });
    nav.registerScreen<Screen::WebdavAdd>([](NoArgument) { return new WebdavAddPage; });
    nav.registerScreen<Screen::WebdavSelectFolder>(
        [](const BrowseFolder &folder) { return new WebdavSelectFolderPage(folder); });
    nav.registerScreen<Screen::FileVideoPlayer>([](const FileChoice &choice) { return new FileVideoPlayerPage(choice); });
    nav.registerScreen<Screen::AudioPlayer>([](const FileChoice &choice) { return new AudioPlayerPage(choice); });
    nav.registerScreen<Screen::PhotoViewer>([](const FileChoice &choice) { return new PhotoSwiper(choice); });
    // Two screens build MediaServerAddPage: one from a kind text, the other from an existing
    // NetworkFolder. Which constructor is used follows from the argument type.
    nav.registerScreen<Screen::MediaServerAdd>([](const QString &kind) { return new MediaServerAddPage(kind); });
    nav.registerScreen<Screen::MediaServerSignIn>([](const NetworkFolder &source) { return new MediaServerAddPage(source); });
    nav.registerScreen<Screen::MovieHome>([](const NetworkFolder &account) { return new MovieHomePage(account); });
    nav.registerScreen<Screen::MovieSearch>([](const NetworkFolder &account) { return new MovieSearchPage(account); });
    nav.registerScreen<Screen::MovieDetail>([](const ServerItemChoice &choice) { return new MovieDetailPage(choice); });
    nav.registerScreen<Screen::SeriesDetail>([](const ServerItemChoice &choice) { return new SeriesDetailPage(choice); });

    // The init-capture stores the queue's address, so every server player page reports into the
    // same queue passed in.
    nav.registerScreen<Screen::ServerVideoPlayer>(
        [reports = &reports](const ServerPlayback &playback) { return new ServerVideoPlayerPage(playback, reports); });
    nav.registerScreen<Screen::MusicHome>([](NoArgument) { return new MusicHomePage; });
    nav.registerScreen<Screen::MusicSearch>([](NoArgument) { return new MusicSearchPage; });
    // Only this music screen takes an argument, the Music album to show.
    nav.registerScreen<Screen::MusicDetail>([](const Music &album) { return new MusicDetailPage(album); });

}
