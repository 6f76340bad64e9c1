#include "player/OpenPlayers.h"

#include "controls/Navigator.h"
#include "player/PlayerPage.h"

#include <utility>

OpenPlayers &OpenPlayers::instance()
{
    static OpenPlayers players;
    return players;
}

void OpenPlayers::add(PlayerPage *player)
{
    // An ended page goes only later; it is no player any more from now on. One that already
    // left the stack (its Back ran) ends by itself as it goes.
    const QList<PlayerPage *> others = std::exchange(m_players, {player});
    const QList<Page *> stack = Navigator::instance().pages();
    for (PlayerPage *other : others) {
        if (other != player && stack.contains(other))
            other->end();
    }
    emit currentChanged();
}

void OpenPlayers::remove(PlayerPage *player)
{
    const bool wasCurrent = current() == player;
    m_players.removeAll(player);
    if (wasCurrent)
        emit currentChanged();
}
