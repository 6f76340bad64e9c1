#pragma once

#include <QList>
#include <QObject>

class PlayerPage;

// The player screen that plays now, which the desktop's media controls act on. Every
// PlayerPage enters itself when made and leaves when destroyed. One playback at a time: a
// player that enters ends the one before, as its own Back would (PlayerPage::end), whoever
// opened the new one (a handed-over file, a card, a key). UI thread only.
class OpenPlayers final : public QObject {
    Q_OBJECT
public:
    static OpenPlayers &instance();

    // The player opened last, unless it went or was ended; else nullptr.
    PlayerPage *current() const { return m_players.isEmpty() ? nullptr : m_players.last(); }

signals:
    // Another player became current, or the last one went.
    void currentChanged();

private:
    friend class PlayerPage;
    OpenPlayers() = default;
    void add(PlayerPage *player);
    void remove(PlayerPage *player);

    QList<PlayerPage *> m_players;
};
