#pragma once

#include "models/Events.h"

#include <type_traits>

#include <QObject>

#include <functional>

// The one application-wide broadcast channel. fire() returns at once; each listener runs
// later on the UI thread, in attachment order. A listener lives as long as its context
// object; an event fired while nobody listens is lost. UI thread only.
class EventBus final : public QObject {
    Q_OBJECT
public:
    static EventBus &instance();

    void fire(const ChannelListsChangedEvent &e) { emit channelListsChanged(e); }

    // Attaches handler for events of type E; detached when context is destroyed.
    template <typename E>
    QMetaObject::Connection on(QObject *context, std::function<void(const E &)> handler)
    {
        return connect(this, signalFor<E>(), context, std::move(handler), Qt::QueuedConnection);
    }

signals:
    void channelListsChanged(const ChannelListsChangedEvent &e);

private:
    EventBus() = default;

    template <typename E>
    static constexpr auto signalFor()
    {
        if constexpr (std::is_same_v<E, ChannelListsChangedEvent>)
            return &EventBus::channelListsChanged;
        else
            static_assert(sizeof(E) == 0, "not an event of the bus: list it in models/Events.h");
    }
};

inline EventBus &eventBus()
{
    return EventBus::instance();
}
