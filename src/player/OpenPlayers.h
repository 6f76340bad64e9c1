#pragma once

#include <QList>
#include <QObject>

class PlayerPage;

// The player screens that exist now, in the order they were opened: the desktop's media
// controls act on the last one. Every PlayerPage enters itself when made and leaves when
// destroyed. UI thread only.
class OpenPlayers final : public QObject {
    Q_OBJECT
public:
    static OpenPlayers &instance();

    // The player opened last that still exists, or nullptr.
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
