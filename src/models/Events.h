#pragma once

#include "models/NetworkFolder.h"

// Events of the application-wide bus. Small immutable records; the type identifies the event.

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

// The movie home's sort menu chose an order: "1", "2" or "3".
struct MediaMovieSortEvent {
    QString sort;
};

// The focus goes back to the movie home's tab row (the grids scroll back to their top).
struct MovieHomeTabFocusEvent {
};
