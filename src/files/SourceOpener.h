#pragma once

#include "core/SourceStore.h"
#include "models/NetworkFolder.h"

// Opens a saved source by its protocol: a media-server account opens the area's home, a
// WebDAV or local folder its root browser page; any other protocol opens nothing.
namespace SourceOpener {

enum class Mode { Push, ReplaceTop };

// False when nothing was opened (an unknown protocol, or a screen the program lacks).
bool open(const NetworkFolder &record, SourceStore::Area area, Mode mode);

} // namespace SourceOpener
