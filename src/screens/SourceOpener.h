#pragma once

#include "controls/Navigator.h"
#include "core/SourceStore.h"
#include "models/BrowseFolder.h"
#include "models/NetworkFolder.h"
#include "screens/Screens.h"

// Opens a saved source by its protocol in place of the top screen: a media-server account
// opens the area's home, a WebDAV or local folder its root browser page; any other protocol
// opens nothing.
namespace SourceOpener {

// False when nothing was opened (an unknown protocol, or a screen the program lacks).
inline bool replaceTop(const NetworkFolder &record, SourceStore::Area area)
{
    auto &nav = Navigator::instance();
    const QString protocol = record.protocol.value_or(QString());
    if (protocol == NetworkFolder::emby || protocol == NetworkFolder::jellyfin) {
        if (area == SourceStore::Area::Movie)
            return nav.replaceTopWith<Screen::MovieHome>(record);
        return nav.replaceTopWith<Screen::MusicHome>();
    }
    if (protocol == NetworkFolder::webdav)
        return nav.replaceTopWith<Screen::NetworkFolder>(BrowseFolder::root(record));
    if (protocol == NetworkFolder::localFolder)
        return nav.replaceTopWith<Screen::LocalFolder>(BrowseFolder::root(record));
    return false;
}

} // namespace SourceOpener
