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
    void fire(const MovieLineChangeEvent &e) { emit movieLineChange(e); }
    void fire(const MusicLineChangeEvent &e) { emit musicLineChange(e); }
    void fire(const MediaMovieSortEvent &e) { emit mediaMovieSort(e); }
    void fire(const MovieHomeTabFocusEvent &e) { emit movieHomeTabFocus(e); }

    // Attaches handler for events of type E; detached when context is destroyed.
    template <typename E>
    QMetaObject::Connection on(QObject *context, std::function<void(const E &)> handler)
    {
        return connect(this, signalFor<E>(), context, std::move(handler), Qt::QueuedConnection);
    }

signals:
    void channelListsChanged(const ChannelListsChangedEvent &e);
    void movieLineChange(const MovieLineChangeEvent &e);
    void musicLineChange(const MusicLineChangeEvent &e);
    void mediaMovieSort(const MediaMovieSortEvent &e);
    void movieHomeTabFocus(const MovieHomeTabFocusEvent &e);

private:
    EventBus() = default;

    template <typename E>
    static constexpr auto signalFor()
    {
        if constexpr (std::is_same_v<E, ChannelListsChangedEvent>)
            return &EventBus::channelListsChanged;
        else if constexpr (std::is_same_v<E, MovieLineChangeEvent>)
            return &EventBus::movieLineChange;
        else if constexpr (std::is_same_v<E, MusicLineChangeEvent>)
            return &EventBus::musicLineChange;
        else if constexpr (std::is_same_v<E, MediaMovieSortEvent>)
            return &EventBus::mediaMovieSort;
        else if constexpr (std::is_same_v<E, MovieHomeTabFocusEvent>)
            return &EventBus::movieHomeTabFocus;
        else
            static_assert(sizeof(E) == 0, "not an event of the bus: list it in models/Events.h");
    }
};

inline EventBus &eventBus()
{
    return EventBus::instance();
}
