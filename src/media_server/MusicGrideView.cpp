/*
 * Shows sample albums as a six-column grid of album cards and opens an album's detail screen when
 * a cell is activated. The albums are loaded on the first show rather than at construction, and
 * each cell is built on demand from m_albums by its index.
 */
#include "media_server/MusicGrideView.h"

#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "core/MusicSamples.h"
#include "media_server/Screens.h"
#include "media_server/MusicCard.h"

#include <QVBoxLayout>

MusicGrideView::MusicGrideView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MusicGrideView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new FocusList(FocusList::Flow::Grid, this);
    m_list->setObjectName(QStringLiteral("musicGrid"));
    m_list->setCellFactory([this](int i) {
        const Music &album = m_albums.at(i);
        return new MusicCard(album.image, album.name, album.auther);
    });
    m_list->setEqualColumns(gridColumns, 0.8);
    connect(m_list, &FocusList::activated, this, &MusicGrideView::_choose);
    layout->addWidget(m_list, 1);
}

void MusicGrideView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads only once; later shows keep the albums and the cells already made.
    if (m_albums.isEmpty()) {
        m_albums = MusicSamples::albums(MusicSamples::homeAlbums);
        m_list->reset(int(m_albums.size()));
    }
}

void MusicGrideView::_choose(int index)
{
    // Activations outside the album list are ignored.
    if (index >= 0 && index < m_albums.size())
        Navigator::instance().open<Screen::MusicDetail>(m_albums.at(index));
}
