/*
 * Builds and runs the detail page of one movie on top of ServerDetailPage. The constructor lays
 * out the picture, the Play, favourite and watched buttons and the failure text on the left, the
 * name and the fact lines on the right, and the cast below. _initAll loads the details once, and a
 * failure offers a retry that calls _loadDetails again. _reloadUserData reads the details again
 * but only updates the saved position and the favourite and played marks. Play passes the saved
 * position to playFrom, and the player then opens with this movie as its only item.
 */
#include "media_server/MovieDetailPage.h"

#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/ScrollColumn.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "media_server/DetailParts.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MovieDetailPage::MovieDetailPage(const ServerItemChoice &choice, QWidget *parent)
    : ServerDetailPage(choice, parent)
{
    setObjectName(QStringLiteral("MovieDetailPage"));
    QWidget *content = m_scroll->content();
    m_play = new IconButton(Icons::playArrow, content);
    m_play->setObjectName(QStringLiteral("playButton"));
    m_play->setLabelBeside(true);
    m_play->setFill(Theme::tileBackground);
    connect(m_play, &QAbstractButton::clicked, this, &MovieDetailPage::_play);

    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_picture);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_play);
    buttons->addWidget(m_favoriteButton);
    buttons->addWidget(m_watchedButton);
    buttons->addStretch(1);
    left->addLayout(buttons);
    left->addWidget(m_markFailure);
    left->addStretch(1);
    row->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(m_name);
    for (ClampedText *line : makeFactLines(2))
        right->addWidget(line);
    right->addStretch(1);
    row->addLayout(right, 1);
    m_scroll->addGap(8);
    m_scroll->column()->addLayout(row);
    m_scroll->addGap(10);
    m_scroll->column()->addWidget(m_cast);
    m_scroll->addGap(10);
    m_scroll->column()->addStretch(1);
    // Every size here comes from units() inside the callback given to apply, not from fixed
    // pixels, so the Play button and the spacings are set from u.sp, u.w and u.h.
    units().apply(this, [this, row, left, right, buttons] {
        const auto &u = units();
        m_play->setGlyphPixelSize(u.sp(11));
        m_play->setLabel(tr("Play"), u.sp(10));
        m_play->setFixedSize(u.w(70), u.h(20));
        row->setSpacing(u.w(12));
        left->setSpacing(u.h(6));
        right->setSpacing(u.h(3));
        buttons->setSpacing(u.w(8));
    });
}

QWidget *MovieDetailPage::initialFocus()
{
    return m_play;
}

void MovieDetailPage::_initAll()
{
    _loadDetails();
}

void MovieDetailPage::_loadDetails()
{
    m_api.details(m_item, this, [this](const MediaServerApi::Outcome &outcome, const MediaServerApi::Details &details) {
        // A cancelled request leaves m_loaded false and changes nothing on the page.
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        // This is set before the ok check, so loaded() is true after a failed load as well.
        m_loaded = true;
        if (!outcome.ok()) {
            showLoadFailure(m_failure, outcome, [this] { _loadDetails(); });
            return;
        }
        // _play resumes from this value.
        m_resumeTicks = details.resumeTicks;
        showDetails(details);
        hideLoadFailure(m_failure);
    });
}

void MovieDetailPage::_reloadUserData()
{
    m_api.details(m_item, this, [this](const MediaServerApi::Outcome &outcome, const MediaServerApi::Details &details) {
        // A failure keeps what the page shows.
        if (!outcome.ok())
            return;
        m_resumeTicks = details.resumeTicks;
        // m_item takes the new position too, because _play hands m_item itself to the player.
        m_item.playbackPositionTicks = details.resumeTicks;
        showFavorite(details.favorite);
        showPlayed(details.played);
    });
}

ServerDetailPage::Facts MovieDetailPage::facts() const
{
    return {{tr("Release"), m_item.year}, {tr("Area"), m_item.area},          {tr("Genres"), m_item.genres},
            {tr("Director"), m_item.director}, {tr("Main Actors"), m_item.actors}, {tr("Intro"), m_item.intro}};
}

void MovieDetailPage::_play()
{
    // playFrom gets the saved ticks and calls back with the start in milliseconds, or with none.
    // The player gets this movie as a one-item list at index 0, titled by its name, or by an empty
    // string when it has no name.
    playFrom(m_resumeTicks, [this](std::optional<qint64> startMs) {
        openPlayer(m_item, m_item.name.value_or(QString()), startMs, {m_item}, 0);
    });
}
