/*
 * Holds the single bus, created on first use and never freed.
 */
#include "models/EventBus.h"

EventBus &EventBus::instance()
{
    static EventBus *bus = new EventBus;
    return *bus;
}
