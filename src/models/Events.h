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

// What a media server keeps for its user about an item changed, and the server has answered:
// a playback of it was reported stopped (its resume point, the resume row), or it was marked
// or unmarked as a favourite. Screens of that source that show such data reload it.
struct MediaUserDataEvent {
    enum class Kind { Played, Favorite };
    Kind kind = Kind::Played;
    QString server;   // the source's networkAddress
    QString userId;   // the source's userID
    QString itemId;
};
