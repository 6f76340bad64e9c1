/*
 * Builds an album page as one vertical focus list under a title bar, where a header widget scrolls
 * above one row per song. The header holds the cover, the album's name and artist, and a play-all
 * button. The constructor only builds widgets; _initAll fills the songs from the sample list,
 * focuses the play-all button and starts loading the cover. _applyUnits sets sizes, fonts and the
 * scaled cover pixmap, and it runs both on changes of units and whenever the cover image changes.
 * That is why m_coverImage keeps the unscaled image: each pass rescales from it to the current
 * cover side.
 */
#include "media_server/MusicDetailPage.h"

#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/ImageCache.h"
#include "controls/NameRow.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "core/MusicSamples.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The header row: the cover, 90 units square, and the album's lines beside it.
constexpr int headerW = 90;
// Gap under the header in height units; the header's height in the list adds it to the cover side,
// e.g. 90 width units plus 10 height units.
constexpr int headerGapH = 10;
} // namespace

MusicDetailPage::MusicDetailPage(const Music &album, QWidget *parent)
    : Page(parent)
    , m_album(album)
    , m_titleBar(new TitleBar({.title = QString(), .showBack = true}, this))
    , m_list(new FocusList(FocusList::Flow::Vertical, this))
    , m_header(new QWidget)
{
    setObjectName(u"MusicDetailPage"_s);
    setBackground(Theme::screenBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_list, 1);
    // The album's header scrolls above the songs; choosing a song plays nothing.
    m_list->setObjectName(u"songList"_s);
    // The height is recomputed from the current units on each call: the cover side, taken in width
    // units like the fixed size _applyUnits gives the cover, plus the gap.
    m_list->setHeader(m_header, [] { return units().w(headerW) + units().h(headerGapH); });
    m_list->setCellFactory([this](int index) { return makeCell(index); });
    // Rows are 20 height units tall with 5 height units between them.
    m_list->setCellSize([] { return QSize(0, units().h(20)); });
    m_list->setSpacing([] { return units().h(5); });
    m_list->setContentMargins([] { return QMargins(units().w(30), 0, units().w(30), units().h(5)); });
    m_header->setObjectName(u"albumHeader"_s);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    m_cover = new QLabel(m_header);
    m_cover->setObjectName(u"albumCover"_s);
    m_cover->setAlignment(Qt::AlignCenter);
    row->addWidget(m_cover, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    m_name = new QLabel(m_album.name, m_header);
    m_name->setObjectName(u"albumName"_s);
    m_artist = new QLabel(m_album.auther, m_header);
    m_artist->setObjectName(u"albumArtist"_s);
    for (QLabel *label : {m_name, m_artist})
        label->setStyleSheet(u"color: white; background: transparent;"_s);
    m_playAll = new IconButton(Icons::playArrow, m_header);
    m_playAll->setObjectName(u"playAllButton"_s);
    m_playAll->setLabelBeside(true);
    m_playAll->setAccessibleName(u"播放全部"_s);
    lines->addWidget(m_name);
    lines->addWidget(m_artist);
    lines->addWidget(m_playAll, 0, Qt::AlignLeft);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    // Fonts, the cover side and the button's label live in _applyUnits, registered here so they
    // follow the units.
    units().apply(this, [this] { _applyUnits(); });
}

QWidget *MusicDetailPage::initialFocus()
{
    return m_playAll;
}

void MusicDetailPage::_applyUnits()
{
    const auto &u = units();
    const int side = u.w(headerW);
    m_cover->setFixedSize(side, side);
    m_name->setFont(Theme::textFont(u.sp(14), true));
    m_artist->setFont(Theme::textFont(u.sp(10)));
    m_playAll->setGlyphPixelSize(u.sp(14));
    m_playAll->setLabel(u"播放全部"_s, u.sp(10));
    // With no bundled cover and nothing loaded yet, the label keeps no pixmap; otherwise the kept
    // full-size image is scaled to the current side, so a change of units never rescales an
    // already scaled copy.
    if (!m_coverImage.isNull())
        m_cover->setPixmap(QPixmap::fromImage(m_coverImage.scaledToWidth(side, Qt::SmoothTransformation)));
}

void MusicDetailPage::_initAll()
{
    // makeCell indexes m_songs, so the songs must be in place before reset announces their count
    // to the list.
    m_songs = MusicSamples::songs();
    m_list->reset(int(m_songs.size()));
    m_playAll->setFocus(Qt::OtherFocusReason);
    _loadCover();
}

void MusicDetailPage::_loadCover()
{
    // The shipped cover shows until the host's arrives (or for good, when it cannot be had).
    const QString bundled = MusicSamples::bundledCover(m_album.image);
    // An empty path from bundledCover gives a null image, which _applyUnits leaves unpainted until
    // the host's cover arrives.
    m_coverImage = bundled.isEmpty() ? QImage() : QImage(bundled);
    _applyUnits();
    const int side = units().w(headerW);
    // Asks for the cover at the current pixel side; a null result returns early, so a failed load
    // leaves the bundled image showing.
    ImageCache::instance().load(QUrl(m_album.image), {}, QSize(side, side), this, [this](const QImage &image) {
        if (image.isNull())
            return;
        m_coverImage = image;
        _applyUnits();
    });
}

FocusButton *MusicDetailPage::makeCell(int index)
{
    // Every row shows the same sample duration; the accessible name joins the song's name and that
    // duration with a comma.
    const QString name = m_songs.at(index).name;
    auto *row = new NameRow(name, MusicSamples::songDuration());
    row->setObjectName(u"songRow"_s);
    row->setAccessibleName(name + u", "_s + MusicSamples::songDuration());
    return row;
}
