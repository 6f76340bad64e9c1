#pragma once

#include "app/HomeRouter.h"
#include "controls/Page.h"

#include <memory>

class HomeTile;
class SettingsStore;
class TitleBar;

// The first screen: the TV, Movies and Music tiles, each opening the place where the user
// left off in that area. It stays at the bottom of the stack for the whole run.
class HomePage final : public Page {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    HomeTile *tvTile() const { return m_tv; }
    HomeTile *moviesTile() const { return m_movies; }
    HomeTile *musicTile() const { return m_music; }

protected:
    void _initAll() override;
    void _reshown() override;

private:
    void openTv();
    void openMovies();
    void openMusic();
    void open(const HomeRoute &route);
    void openFilled(const HomeRoute &route);
    // Opens the screen a route leads to.
    void follow(const HomeRoute &route);
    void _openLocalFolder(const NetworkFolder &source);
    void _openNetworkFolder(const NetworkFolder &source);
    void _openMovieHome(const NetworkFolder &source);
    void _openMusicHome();
    void applyUnits();
    // Once a day: asks the backend whether a newer build exists (the time is stored first).
    void _checkUpdate();
    void _checkWindowsUpdate2();
    void _showWindowsUpdateDialog(bool forced);
    // Opens the download page in the browser; the dialog closes once one opened, else says so
    // with the address and a Retry.
    void openDownloadPage(class DialogBox *box, bool forced);

    std::shared_ptr<SettingsStore> m_store;
    TitleBar *m_titleBar;
    HomeTile *m_tv;
    HomeTile *m_movies;
    HomeTile *m_music;
    QList<QWidget *> m_gaps;
};
