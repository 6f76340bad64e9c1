#include "player/OpenPlayers.h"

OpenPlayers &OpenPlayers::instance()
{
    static OpenPlayers players;
    return players;
}

void OpenPlayers::add(PlayerPage *player)
{
    m_players.removeAll(player);
    m_players.append(player);
    emit currentChanged();
}

void OpenPlayers::remove(PlayerPage *player)
{
    const bool wasCurrent = current() == player;
    m_players.removeAll(player);
    if (wasCurrent)
        emit currentChanged();
}
