#pragma once

#include "models/NetworkFolder.h"

// Events of the application-wide bus. Small immutable records; the type identifies the event.

// The active channel list in the store has been replaced.
struct ChannelListsChangedEvent {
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
