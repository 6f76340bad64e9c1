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
// time. Back hides the overlay first, then leaves.
//
// Playing an item is the same for every player: the spinner shows while the item is resolved
// and opened, a superseded open is ignored, a failure says why in place of the picture, then
// the item's first external subtitle is shown and its tracks are read; at the end of an item
// the next one plays, after the last the player leaves. What differs is one step, resolve():
// what the engine opens for the current item.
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
    ProgressSlider *progressBar() const { return m_progress; }

    static constexpr double rates[] = {1.0, 1.5, 2.0};
    // Delay of the track reading after an open.
    static constexpr int trackReadingMs = 2000;
    // Entries of the Subtitles menu before the subtitle entries ("Off").
    static constexpr int subtitleMenuOffset = 1;

    // Whether the current item is being resolved, and whether the engine is opening it.
    bool loading() const { return m_resolving; }
    bool opening() const { return m_opening; }

protected:
    // What the engine opens for an item: the item completed with its address and external
    // subtitles, the headers of the open (none for local files) and those of a subtitle
    // download.
    struct Playable {
        Item item;
        std::optional<MediaEngine::HttpHeaders> headers;
        QList<std::pair<QByteArray, QByteArray>> subtitleHeaders;
    };
    // The resolution of an item: what to open, or why not (an empty reason: given up quietly).
    using Resolved = std::function<void(const std::optional<Playable> &playable, const QString &reason)>;
    // Resolves the current item; done runs once, now or later. A resolution that arrives after
    // another open began is dropped.
    virtual void resolve(Resolved done) = 0;

    virtual QString overlayTitle() const = 0;
    // What shows when the engine cannot play the item.
    virtual QString unplayableText() const = 0;
    // The current item opened in the engine.
    virtual void onOpened() {}
    // The current item is left for another entry; finished: it played to its end.
    virtual void onLeavingItem(bool finished) { Q_UNUSED(finished); }
    // The user leaves the player (Back, Stop, the title bar); the default removes the page.
    virtual void leave();
    // Shows the spinner also while a seek is under way or the engine waits for data.
    void setShowsBuffering(bool shows) { m_showsBuffering = shows; }

    // Resolves and opens the current item at startSeconds (none: its beginning).
    void openCurrent(std::optional<double> startSeconds);
    // Where the open under way starts.
    std::optional<double> startSeconds() const { return m_start; }
    // Counts the opens: a reply that belongs to an earlier one is stale.
    int generation() const { return m_generation; }
    void renderSpinner();
    // Another entry chosen (Episodes menu, media keys): starts at its saved point.
    void _selectMedia(int index);
    // Loads an external subtitle and shows it; done runs when it is shown or given up.
    void _setCustomSubtitle(const QString &location, std::function<void()> done);
    void onCompleted() override;
    void onSeeking(bool seeking) override;

    void setItems(const QList<Item> &items, int index);
    // Makes entry index current (its item and index), with the time display back at 00:00 and
    // any pending seek dropped; the player then opens it.
    void setCurrentIndex(int index);
    const Item &currentItem() const { return m_items.at(m_index); }
    // Replaces the record of the current entry.
    void updateCurrentItem(const Item &item) { m_items[m_index] = item; }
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
    void connectPlayback();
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
    void opened(MediaEngine::OpenOutcome outcome);
    static std::optional<QString> localSubtitleText(const QString &path);

    QList<Item> m_items;
    int m_index = 0;
    bool m_overlayShown = false;
    double m_rate = 1.0;
    TrackEntries m_tracks;
    std::optional<double> m_start;
    QList<std::pair<QByteArray, QByteArray>> m_subtitleHeaders;
    int m_generation = 0;
    bool m_connected = false;
    bool m_resolving = false;
    bool m_opening = false;
    bool m_seeking = false;
    bool m_showsBuffering = false;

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
