#pragma once

#include "models/NetworkFolder.h"

// Events of the application-wide bus. Small immutable records; the type identifies the event.

// The active channel list in the store has been replaced.
struct ChannelListsChangedEvent {
};
