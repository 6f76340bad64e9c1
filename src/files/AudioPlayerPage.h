#pragma once

#include "controls/Page.h"
#include "core/AudioQueue.h"
#include "core/FolderPlayList.h"

#include <chrono>

class IconButton;
class FocusButton;
class MediaEngine;
class ProgressSlider;
class QLabel;
class TitleBar;

// The audio player of local and WebDAV folders: a music panel on deep blue with a disc, the
// track's name, the position bar with the elapsed and total time, previous, play/pause and
// next, the list of tracks and the loop mode (the list, or one track). Plays one track after
// another, wrapping at both ends. Sound only: the engine shows no picture.
class AudioPlayerPage final : public Page {
    Q_OBJECT
public:
    explicit AudioPlayerPage(const FileChoice &choice, QWidget *parent = nullptr);
    ~AudioPlayerPage() override;

    QWidget *initialFocus() override;

    // Screen state, for tests and accessibility.
    MediaEngine *engine() const { return m_engine; }
    const AudioQueue &queue() const { return m_queue; }
    const QList<Item> &items() const { return m_items; }
    QString trackName() const;
    QString positionText() const;
    QString durationText() const;
    double progress() const { return m_progress; }
    // Whether the engine plays now: what the play/pause button shows.
    bool playingFlag() const;
    QStringList loopModes() const;
    QStringList trackEntries() const;
    TitleBar *titleBar() const { return m_titleBar; }
    IconButton *playButton() const { return m_play; }
    IconButton *previousButton() const { return m_previous; }
    IconButton *nextButton() const { return m_next; }
    FocusButton *tracksButton() const { return m_tracksButton; }
    FocusButton *loopButton() const { return m_loopButton; }
    ProgressSlider *slider() const { return m_slider; }

    // The slider's seek follows its release after this delay.
    static constexpr int dragSeekDelayMs = 100;

protected:
    void _initAll() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _changeMedia();
    void _skipNext();
    void _skipPrevious();
    void _selectMedia(int index);
    void togglePlay();
    void seekTo(int targetSeconds);
    void openTracksMenu();
    void openLoopMenu();
    void render();
    void layoutPanel();
    std::optional<QMap<QString, QString>> engineHeaders() const;

    QList<Item> m_items;
    QMap<QString, QString> m_headers;
    AudioQueue m_queue;
    MediaEngine *m_engine;
    double m_progress = 0;
    QString m_positionText = QStringLiteral("00:00");
    QString m_durationText = QStringLiteral("00:00");
    bool m_dragging = false;
    bool m_noSoundOutput = false;   // the current track found no sound output

    TitleBar *m_titleBar;
    QWidget *m_panel;
    QWidget *m_disc;
    QLabel *m_name;
    QLabel *m_position;
    QLabel *m_duration;
    ProgressSlider *m_slider;
    FocusButton *m_tracksButton;
    IconButton *m_previous;
    IconButton *m_play;
    IconButton *m_next;
    FocusButton *m_loopButton;
};
