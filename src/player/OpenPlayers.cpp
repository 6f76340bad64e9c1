#include "player/OpenPlayers.h"

#include "player/PlayerPage.h"

#include <utility>

OpenPlayers &OpenPlayers::instance()
{
    static OpenPlayers players;
    return players;
}

void OpenPlayers::add(PlayerPage *player)
{
    // An ended page goes only later; it is no player any more from now on.
    const QList<PlayerPage *> others = std::exchange(m_players, {player});
    for (PlayerPage *other : others) {
        if (other != player)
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
