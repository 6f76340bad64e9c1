#include "media_server/MusicDetailPage.h"

#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/ImageCache.h"
#include "controls/NameRow.h"
#include "controls/Theme.h"
#include "core/MusicSamples.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The header row: the cover, 90 units square, and the album's lines beside it.
constexpr int headerW = 90;
constexpr int headerGapH = 10;
} // namespace

SourceListPage::Options MusicDetailPage::options(QWidget *header)
{
    Options o;
    o.titleBar = {.title = QString(), .showBack = true};
    o.listName = u"songList"_s;
    o.sourceMenu = false;
    o.header = header;
    o.headerHeight = [] { return units().w(headerW) + units().h(headerGapH); };
    return o;
}

MusicDetailPage::MusicDetailPage(const Music &album, QWidget *parent)
    : MusicDetailPage(album, new QWidget, parent)
{
}

MusicDetailPage::MusicDetailPage(const Music &album, QWidget *header, QWidget *parent)
    : SourceListPage(options(header), parent)
    , m_album(album)
    , m_header(header)
{
    setObjectName(u"MusicDetailPage"_s);
    setBackground(Theme::screenBackground);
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
    if (!m_coverImage.isNull())
        m_cover->setPixmap(QPixmap::fromImage(m_coverImage.scaledToWidth(side, Qt::SmoothTransformation)));
}

void MusicDetailPage::_initAll()
{
    m_songs = MusicSamples::songs();
    showSources(int(m_songs.size()));
    _loadCover();
}

void MusicDetailPage::_loadCover()
{
    // The shipped cover shows until the host's arrives (or for good, when it cannot be had).
    const QString bundled = MusicSamples::bundledCover(m_album.image);
    m_coverImage = bundled.isEmpty() ? QImage() : QImage(bundled);
    _applyUnits();
    const int side = units().w(headerW);
    ImageCache::instance().load(QUrl(m_album.image), {}, QSize(side, side), this, [this](const QImage &image) {
        if (image.isNull())
            return;
        m_coverImage = image;
        _applyUnits();
    });
}

FocusButton *MusicDetailPage::makeCell(int index)
{
    const QString name = m_songs.at(index).name;
    auto *row = new NameRow(name, MusicSamples::songDuration());
    row->setObjectName(u"songRow"_s);
    row->setAccessibleName(name + u", "_s + MusicSamples::songDuration());
    return row;
}
