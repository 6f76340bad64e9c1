#pragma once

#include "controls/Page.h"
#include "models/Music.h"
#include "models/MusicItem.h"

#include <QImage>

class FocusButton;
class FocusList;
class IconButton;
class QLabel;
class TitleBar;

// An album of the music preview: under the title bar, in one scrolling column, the cover
// with the album's name, the artist and "播放全部", then the album's twelve sample songs, each
// with its duration. The preview plays nothing: "播放全部" and the songs do nothing when chosen.
class MusicDetailPage final : public Page {
    Q_OBJECT
public:
    explicit MusicDetailPage(const Music &album, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    const Music &album() const { return m_album; }
    const QList<MusicItem> &songs() const { return m_songs; }
    FocusList *list() const { return m_list; }
    IconButton *playAllButton() const { return m_playAll; }
    QLabel *coverLabel() const { return m_cover; }

protected:
    void _initAll() override;

private:
    FocusButton *makeCell(int index);
    void _applyUnits();
    void _loadCover();

    Music m_album;
    QList<MusicItem> m_songs;
    TitleBar *m_titleBar;
    FocusList *m_list;
    QWidget *m_header;
    QLabel *m_cover;
    QLabel *m_name;
    QLabel *m_artist;
    IconButton *m_playAll;
    QImage m_coverImage;
};
