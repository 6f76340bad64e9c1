#pragma once

#include "controls/SourceListPage.h"
#include "models/Music.h"
#include "models/MusicItem.h"

class IconButton;
class QLabel;

// An album of the music preview: under the title bar, in one scrolling column, the cover
// with the album's name, the artist and "播放全部", then the album's twelve sample songs, each
// with its duration. The preview plays nothing: "播放全部" and the songs do nothing when chosen.
class MusicDetailPage final : public SourceListPage {
    Q_OBJECT
public:
    explicit MusicDetailPage(const Music &album, QWidget *parent = nullptr);

    QWidget *initialFocus() override;
    const Music &album() const { return m_album; }
    const QList<MusicItem> &songs() const { return m_songs; }
    IconButton *playAllButton() const { return m_playAll; }
    QLabel *coverLabel() const { return m_cover; }

protected:
    void _initAll() override;
    QString sourceName(int index) const override { return m_songs.value(index).name; }
    FocusButton *makeCell(int index) override;
    void activateSource(int) override {}

private:
    MusicDetailPage(const Music &album, QWidget *header, QWidget *parent);
    static Options options(QWidget *header);
    void _applyUnits();
    void _loadCover();

    Music m_album;
    QList<MusicItem> m_songs;
    QWidget *m_header;
    QLabel *m_cover;
    QLabel *m_name;
    QLabel *m_artist;
    IconButton *m_playAll;
    QImage m_coverImage;
};
