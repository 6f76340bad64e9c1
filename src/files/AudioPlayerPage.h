#pragma once

#include "core/AudioQueue.h"
#include "core/FolderPlayList.h"
#include "player/PlayerPage.h"

class IconButton;
class FocusButton;
class ProgressSlider;
class QLabel;

// The audio player of local and WebDAV folders: a music panel on deep blue with a disc, the
// track's name, the position bar with the elapsed and total time, previous, play/pause and
// next, the list of tracks and the loop mode (the list, or one track). Plays one track after
// another, wrapping at both ends. Sound only: the engine shows no picture. Seeks on the bar
// (drags, and Left and Right while it has the focus) group into one, as in the video players.
class AudioPlayerPage final : public PlayerPage {
    Q_OBJECT
public:
    explicit AudioPlayerPage(const FileChoice &choice, QWidget *parent = nullptr);
    ~AudioPlayerPage() override;

    QWidget *initialFocus() override;
    QString mediaTitle() const override;

    // Screen state, for tests and accessibility.
    const AudioQueue &queue() const { return m_queue; }
    const QList<Item> &items() const { return m_items; }
    QString trackName() const;
    QString positionText() const { return timeline().positionText(); }
    QString durationText() const { return timeline().durationText(); }
    double progress() const { return timeline().progress(); }
    QStringList loopModes() const;
    QStringList trackEntries() const;
    IconButton *playButton() const { return m_play; }
    IconButton *previousButton() const { return m_previous; }
    FocusButton *tracksButton() const { return m_tracksButton; }
    FocusButton *loopButton() const { return m_loopButton; }
    ProgressSlider *slider() const { return m_slider; }

protected:
    void _initAll() override;
    void keyPressEvent(QKeyEvent *event) override;
    void onMediaKey(MediaKeys::Action action) override;
    void onCompleted() override;
    void layoutLayers(const QRect &area) override;
    void renderTime() override;

private:
    void _changeMedia();
    void _skipNext();
    void _skipPrevious();
    void _selectMedia(int index);
    void openCurrent();
    void openTracksMenu();
    void openLoopMenu();
    void render();
    void layoutPanel();

    QList<Item> m_items;
    QMap<QString, QString> m_headers;
    AudioQueue m_queue;
    bool m_noSoundOutput = false;   // the current track found no sound output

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
