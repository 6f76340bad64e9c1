#pragma once

#include "models/Item.h"
#include "player/PlayerPage.h"
#include "core/TrackEntries.h"

#include <functional>

class FocusButton;
class IconButton;
class ProgressSlider;
class QLabel;

// The screen both video players share: the picture, a click layer that toggles the control
// overlay, and the overlay itself: a top strip with the title (and a full-screen button in
// full screen), a bottom strip with the progress bar, ±15 s steps grouped into one seek, play
// and pause, the Episodes, Resolution, Speed, Subtitles, Audios and PassThrough menus and the
// time. Back hides the overlay first, then leaves. The players supply how an item is opened,
// how an external subtitle is shown, how another entry is chosen and what completion does.
//
// Keys, with the overlay hidden: Select shows it (focus on play/pause), Left and Right step
// (showing it with the focus on the progress bar, where held keys go on stepping), Up and Down
// show it. With the overlay shown the arrows move between its controls. Escape leaves full
// screen, otherwise acts as Back. Media keys play, pause, stop (leave) and change the entry.
class VideoPlayerPage : public PlayerPage {
    Q_OBJECT
public:
    enum class MenuKind { Episodes, Resolution, Speed, Subtitles, Audios, PassThrough };

    explicit VideoPlayerPage(MediaEngine::Tuning tuning, QWidget *parent = nullptr);
    ~VideoPlayerPage() override;

    QWidget *initialFocus() override { return this; }

    // Screen state, for tests and accessibility.
    bool overlayShown() const { return m_overlayShown; }
    const TrackEntries &trackEntries() const { return m_tracks; }
    double rate() const { return m_rate; }
    const QList<Item> &items() const { return m_items; }
    int currentIndex() const { return m_index; }
    QString titleText() const;
    QString mediaTitle() const override;
    QString timeText() const;
    // The entries a menu shows and the one in blue. The Subtitles menu starts with "Off" when
    // there is any subtitle to turn off.
    QStringList menuEntries(MenuKind kind) const;
    int menuCurrent(MenuKind kind) const;
    FocusButton *menuButton(MenuKind kind) const { return m_menuButtons.value(int(kind)); }
    IconButton *playButton() const { return m_play; }
    IconButton *backwardButton() const { return m_backward; }
    IconButton *forwardButton() const { return m_forward; }
    ProgressSlider *progressBar() const { return m_progress; }

    static constexpr double rates[] = {1.0, 1.5, 2.0};
    // Delay of the track reading after an open.
    static constexpr int trackReadingMs = 2000;
    // Entries of the Subtitles menu before the subtitle entries ("Off").
    static constexpr int subtitleMenuOffset = 1;

protected:
    // Supplied by each player.
    virtual QString overlayTitle() const = 0;
    virtual void _selectMedia(int index) = 0;
    // Loads an external subtitle and shows it; done runs when it is shown or given up.
    virtual void _setCustomSubtitle(const QString &location, std::function<void()> done) = 0;
    // The user leaves the player (Back, Stop, the title bar); the default removes the page.
    virtual void leave();

    void setItems(const QList<Item> &items, int index);
    // Makes entry index current (its item and index), with the time display back at 00:00 and
    // any pending seek dropped; the player then opens it.
    void setCurrentIndex(int index);
    const Item &currentItem() const { return m_items.at(m_index); }
    // Replaces the record of the current entry (what the server told about it).
    void updateCurrentItem(const Item &item) { m_items[m_index] = item; }
    // Shows the current item's first external subtitle (_setCustomSubtitle); done runs once it
    // is shown or given up, at once when the item has none.
    void loadFirstSubtitle(std::function<void()> done);
    // The title of the current item's external subtitle at location (the location itself when
    // it is none of them).
    QString subtitleTitle(const QString &location) const;
    // Reads the track lists trackReadingMs from now (again after every change of item).
    void readTracksLater();
    // Downloads a subtitle's text with headers and decodes it; gives "" on any failure or for a
    // file over SubtitleText::maxBytes, after setting the selected subtitle back to 0.
    void fetchSubtitleText(const QString &location, const QList<std::pair<QByteArray, QByteArray>> &headers,
                           std::function<void(const QString &text)> done);
    // An external subtitle could not be shown: the selection goes back to the first entry.
    void clearSubtitleSelection();
    // Gives the keys to the player, also after a change it made itself: to the picture while
    // the controls are hidden, else to the control that has them (play/pause when none has).
    // A menu or dialog above the player keeps them.
    void focusVideo();
    void showOverlay(bool shown, QWidget *focus = nullptr);
    void render();

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void onPlayAreaClicked() override;
    void onMediaKey(MediaKeys::Action action) override;
    void layoutLayers(const QRect &area) override;
    void renderTime() override;

private:
    void buildOverlay();
    void placeSubtitle();
    void back();
    void toggleFullScreen();
    void openMenu(MenuKind kind);
    void chooseMenuEntry(MenuKind kind, int index);

    QList<Item> m_items;
    int m_index = 0;
    bool m_overlayShown = false;
    double m_rate = 1.0;
    TrackEntries m_tracks;

    QWidget *m_top = nullptr;
    QWidget *m_bottom = nullptr;
    QLabel *m_title = nullptr;
    IconButton *m_fullScreen = nullptr;
    ProgressSlider *m_progress = nullptr;
    IconButton *m_backward = nullptr;
    IconButton *m_play = nullptr;
    IconButton *m_forward = nullptr;
    QList<FocusButton *> m_menuButtons;
    QLabel *m_time = nullptr;
};
