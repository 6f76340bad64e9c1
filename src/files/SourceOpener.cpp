#include "files/SourceOpener.h"

#include "controls/Navigator.h"
#include "models/BrowseFolder.h"

namespace SourceOpener {

bool open(const NetworkFolder &record, SourceStore::Area area, Mode mode)
{
    const QString protocol = record.protocol.value_or(QString());
    Screen screen;
    QVariant argument;
    if (protocol == NetworkFolder::emby || protocol == NetworkFolder::jellyfin) {
        screen = area == SourceStore::Area::Movie ? Screen::MovieHome : Screen::MusicHome;
        if (area == SourceStore::Area::Movie)
            argument = QVariant::fromValue(record);
    } else if (protocol == NetworkFolder::webdav || protocol == NetworkFolder::localFolder) {
        screen = protocol == NetworkFolder::webdav ? Screen::NetworkFolder : Screen::LocalFolder;
        argument = QVariant::fromValue(BrowseFolder::root(record));
    } else {
        return false;
    }
    auto &nav = Navigator::instance();
    return mode == Mode::Push ? nav.open(screen, argument) : nav.replaceTopWith(screen, argument);
}

} // namespace SourceOpener
