#pragma once

#include "models/NetworkFolder.h"

#include <QString>

// Events of the application-wide bus. Small immutable records; the type identifies the event.

// The channel menu chose a channel to play.
struct ChangChannelEvent {
    int channelIndex = 0;
    int menuIndex = 1;
};

// The active channel list in the store has been replaced.
struct ChannelListsChangedEvent {
};

// A new current source of the Movies area was chosen from a player's road.
struct MovieLineChangeEvent {
    NetworkFolder folder;
};

// A new current source of the Music area was chosen from a player's road.
struct MusicLineChangeEvent {
    NetworkFolder folder;
};

// A folder of a WebDAV server was chosen.
struct SelectNetworkFolderEvent {
    QString path;
    QString name;
};

// The movie sort changed: "1", "2" or "3".
struct MediaMovieSortEvent {
    QString sort;
};

// The movie home's tab row should take the focus.
struct MovieHomeTabFocusEvent {
};
