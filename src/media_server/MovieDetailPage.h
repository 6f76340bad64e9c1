#pragma once

#include "media_server/ServerDetailPage.h"

class IconButton;

// One movie of a media server: picture, Play and Favorites under it; beside it the name and
// the facts (release, area, genres, director, main actors, the overview in at most five
// lines); the cast below. The details complete the item with its stream and external
// subtitles; Play starts the player, asking first where to start when a position is saved.
// The focus starts on Play.
class MovieDetailPage final : public ServerDetailPage {
    Q_OBJECT
public:
    explicit MovieDetailPage(const ServerItemChoice &choice, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    IconButton *playButton() const { return m_play; }
    bool loaded() const { return m_loaded; }
    qint64 resumeTicks() const { return m_resumeTicks; }

protected:
    void _initAll() override;
    // Release, area, genres, director, main actors, intro.
    Facts facts() const override;
    // The saved position and the favourite flag.
    void _reloadUserData() override;

private:
    void _loadDetails();
    void _play();

    IconButton *m_play;
    qint64 m_resumeTicks = 0;
    bool m_loaded = false;
};
