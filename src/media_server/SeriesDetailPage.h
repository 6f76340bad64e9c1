#pragma once

#include "media_server/ServerDetailPage.h"
#include "models/Season.h"

class FocusList;
class FlowLayout;
class TextButton;

// One series of a media server: the info row (picture; name, release, genres, main actors,
// the overview in the rest of the column, Favorites at its foot), the season names when there
// are two or more (the selected one blue), the episodes of the selected season as numbered
// buttons (their place in the list, from 1), and the cast. An episode plays with its season
// as the play list, asking first where to start when it has a saved position.
//
// Seasons load one at a time as they are chosen; each load is numbered, and a reply that is
// not of the latest load is dropped, so a slow reply of a season no longer selected never
// lands in the list shown.
class SeriesDetailPage final : public ServerDetailPage {
    Q_OBJECT
public:
    explicit SeriesDetailPage(const ServerItemChoice &choice, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    const QList<Season> &seasons() const { return m_seasons; }
    int selectedSeason() const { return m_selected; }
    const QList<Item> &episodes() const { return m_episodes; }
    // Whether details and seasons have been asked for and answered (or failed).
    bool loaded() const { return m_loaded; }
    // Whether an episode list is on its way.
    bool loadingEpisodes() const { return m_episodeLoads > 0; }
    FocusList *seasonRow() const { return m_seasonRow; }
    QList<TextButton *> episodeButtons() const { return m_episodeButtons; }
    // The failure of the seasons or the episodes, in place of the episode buttons.
    FailurePanel *listFailure() const { return m_listFailure; }

    // The player's title of the episode at index i of a season's list.
    static QString episodeTitle(const Item &episode, int i);

protected:
    void _initAll() override;
    // Release, genres, main actors, intro.
    Facts facts() const override;
    // The saved positions of the selected season's episodes.
    void _reloadUserData() override;

private:
    void _loadDetails();
    void _loadSeasons();
    void _showSeasons(const QList<Season> &seasons);
    void _selectSeason(int index);
    void _loadEpisodes();
    void _showEpisodes();
    // The watched ticks of the episode buttons.
    void _markEpisodeButtons();
    void _chooseEpisode(int index);

    QList<Season> m_seasons;
    int m_selected = 0;
    QList<Item> m_episodes;
    quint64 m_episodeLoad = 0;
    int m_episodeLoads = 0;
    bool m_loaded = false;
    FocusList *m_seasonRow;
    QWidget *m_episodeBox;
    FlowLayout *m_episodeFlow;
    FailurePanel *m_listFailure;
    QList<TextButton *> m_episodeButtons;
};
