/*
 * Maps stored settings to the route of each home tile. TV routes on a stored state value. Movies
 * and Music read a sealed source object under their own key and route by its protocol. They fall
 * back to the area's settings screen when nothing is stored or the protocol is unknown.
 */
#include "app/HomeRouter.h"

#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"

namespace HomeRouter {

namespace {

HomeRoute area(const SettingsStore &store, const QString &key, bool movies)
{
    const HomeRoute settings{movies ? HomeRoute::Target::MoviesSettings : HomeRoute::Target::MusicSettings, {}};
    const auto object = store.sealedObject(key);
    if (!object)
        return settings;
    const NetworkFolder source = NetworkFolder::fromJson(*object);
    const QString protocol = source.protocol.value_or(QString());
    // Matching is exact and case-sensitive: a protocol stored as emby falls to the settings route.
    if (protocol == QLatin1String("Emby") || protocol == QLatin1String("Jellyfin"))
        return {movies ? HomeRoute::Target::MovieHome : HomeRoute::Target::MusicHome, source};
    if (protocol == QLatin1String("Webdav"))
        return {HomeRoute::Target::NetworkFolder, source};
    if (protocol == QLatin1String("LocalFolder"))
        return {HomeRoute::Target::LocalFolder, source};
    return settings;
}

} // namespace

HomeRoute tv(const SettingsStore &store)
{
    // Only the value 1 opens the player; any other value leads to TV settings.
    if (store.integer(StoreKeys::tvState) == 1)
        return {HomeRoute::Target::TvPlayer, {}};
    return {HomeRoute::Target::TvSettings, {}};
}

HomeRoute movies(const SettingsStore &store)
{
    return area(store, StoreKeys::movieNetworkFolder, true);
}

HomeRoute music(const SettingsStore &store)
{
    return area(store, StoreKeys::musicNetworkFolder, false);
}

std::optional<HomeRoute> missingLocalFolder(const NetworkFolder &source)
{
    const QString type = source.type.value_or(QString());
    if (type == QLatin1String("Movie"))
        return HomeRoute{HomeRoute::Target::MoviesSettings, {}};
    if (type == QLatin1String("Music"))
        return HomeRoute{HomeRoute::Target::MusicSettings, {}};
    return std::nullopt;
}

} // namespace HomeRouter
