/*
 * Picks the screen for a saved source by its protocol, then either pushes it or puts it in place
 * of the top screen.
 */
#include "files/SourceOpener.h"

#include "controls/Navigator.h"
#include "files/Screens.h"
#include "models/BrowseFolder.h"

namespace SourceOpener {

namespace {

template <class S>
bool show(Mode mode, const typename S::Argument &argument)
{
    auto &nav = Navigator::instance();
    // The result is Navigator's own success value for the open.
    return mode == Mode::Push ? nav.open<S>(argument) : nav.replaceTopWith<S>(argument);
}

} // namespace

bool open(const NetworkFolder &record, SourceStore::Area area, Mode mode)
{
    // A record without a protocol becomes an empty string, which matches no branch and returns
    // false.
    const QString protocol = record.protocol.value_or(QString());
    if (protocol == NetworkFolder::emby || protocol == NetworkFolder::jellyfin) {
        // A media-server record opens the movie home with the record in the Movie area; any other
        // area opens the music home with no argument.
        if (area == SourceStore::Area::Movie)
            return show<Screen::MovieHome>(mode, record);
        return show<Screen::MusicHome>(mode, {});
    }
    if (protocol == NetworkFolder::webdav)
        return show<Screen::NetworkFolder>(mode, BrowseFolder::root(record));
    if (protocol == NetworkFolder::localFolder)
        return show<Screen::LocalFolder>(mode, BrowseFolder::root(record));
    return false;
}

} // namespace SourceOpener
