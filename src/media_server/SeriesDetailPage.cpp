/*
 * Builds the series page on the parts made by ServerDetailPage and fills it by a chain of
 * requests: the details, then the seasons, then the episodes of the selected season, each started
 * only when the one before succeeded. At every step a cancelled reply leaves the page if it is on
 * top, and a failure shows in m_failure (details) or m_listFailure (seasons, episodes) with a
 * Retry of that step alone. Choosing a season raises m_episodeLoad, so only the reply of the
 * latest episode request is applied, while m_episodeLoads counts the requests whose reply has not
 * come yet. Episode buttons are built again when the list changes and only re-marked when the same
 * episodes come back with new user data.
 */
#include "media_server/SeriesDetailPage.h"

#include "controls/FailurePanel.h"
#include "controls/FlowLayout.h"
#include "controls/FocusList.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "controls/Toast.h"
#include "media_server/DetailParts.h"
#include "tool/Units.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A season's name in the season row: blue while it is the selected season, white otherwise.
class SeasonButton final : public FocusButton {
public:
    // The selection is fixed when the button is made and never updated, so a new selection shows
    // only once the row makes that cell again (see _selectSeason).
    SeasonButton(const QString &name, bool selected)
        : m_selected(selected)
    {
        setObjectName(QStringLiteral("seasonButton"));
        setText(name);
        // The blue colour alone would not be announced, so the selected season also says so in its
        // accessible name.
        setAccessibleName(selected ? name + QStringLiteral(", ") + SeriesDetailPage::tr("selected") : name);
    }
    bool selected() const { return m_selected; }

protected:
    // Painted in layers: the highlight or hover wash, then the white focus outline, then the name
    // centred and elided between insets of 3 units on each side.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (highlighted())
            p.fillPath(outline(), QColor(255, 255, 255, 40));
        else if (hovered())
            p.fillPath(outline(), hoverWash());
        if (hasFocus()) {
            // std::max keeps the outline at least one pixel wide when the unit scale makes w(1)
            // round down to 0.
            p.setPen(QPen(Qt::white, std::max(1, units().w(1))));
            p.drawPath(outline());
        }
        const QFont font = Theme::textFont(units().sp(10), true);
        p.setFont(font);
        p.setPen(m_selected ? Theme::focusBlue : QColor(Qt::white));
        const QRect area = rect().adjusted(units().w(3), 0, -units().w(3), 0);
        p.drawText(area, Qt::AlignCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
    QPainterPath outline() const override
    {
        QPainterPath path;
        // The rectangle is inset by one pixel so a stroke drawn along the path is not cut off at
        // the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        return path;
    }

private:
    bool m_selected;
};

} // namespace

SeriesDetailPage::SeriesDetailPage(const ServerItemChoice &choice, QWidget *parent)
    : ServerDetailPage(choice, parent)
{
    setObjectName(QStringLiteral("SeriesDetailPage"));
    QWidget *content = m_scroll->content();

    auto *info = new QHBoxLayout;
    info->addWidget(m_picture, 0, Qt::AlignTop);
    auto *infoColumn = new QWidget(content);
    auto *column = new QVBoxLayout(infoColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_name);
    // With this page's four facts and otherLines of 1, the lines hold 1, 1, 1 and 5 lines of text
    // (the intro last); they are made in the scroll content and moved into the column here.
    for (ClampedText *line : makeFactLines(1)) {
        line->setParent(infoColumn);
        column->addWidget(line);
    }
    column->addStretch(1);
    // The base made these controls in the scroll content; they move into the info column so they
    // sit at its foot, below the stretch.
    m_favoriteButton->setParent(infoColumn);
    m_watchedButton->setParent(infoColumn);
    m_markFailure->setParent(infoColumn);
    auto *marks = new QHBoxLayout;
    marks->addWidget(m_favoriteButton);
    marks->addWidget(m_watchedButton);
    marks->addStretch(1);
    column->addWidget(m_markFailure);
    column->addLayout(marks);
    info->addWidget(infoColumn, 1);

    m_seasonRow = new FocusList(FocusList::Flow::Horizontal, content);
    m_seasonRow->setObjectName(QStringLiteral("seasonRow"));
    // The factory reads m_seasons and m_selected each time it makes a cell, so both must be set
    // before reset() or change() is called.
    m_seasonRow->setCellFactory([this](int i) { return new SeasonButton(m_seasons.at(i).name, i == m_selected); });
    m_seasonRow->setCellSize([] { return QSize(units().w(70), 0); });
    m_seasonRow->setSpacing([] { return units().w(4); });
    m_seasonRow->setContentMargins([] { return QMargins(); });
    m_seasonRow->setScrollAlignment(0.5);
    connect(m_seasonRow, &FocusList::activated, this, &SeriesDetailPage::_selectSeason);
    // Stays hidden until _showSeasons finds at least two seasons.
    m_seasonRow->hide();

    m_episodeBox = new QWidget(content);
    m_episodeBox->setObjectName(QStringLiteral("episodeButtons"));
    m_episodeFlow = new FlowLayout(m_episodeBox);
    m_episodeFlow->setSpacingRule([] { return units().w(6); }, [] { return units().h(6); });
    // Hidden until seasons arrive; the failure panel below shares its place for failures of both
    // the seasons and the episodes.
    m_episodeBox->hide();
    m_listFailure = makeFailurePanel(content);
    m_listFailure->setCompact(true);

    m_scroll->addGap(8);
    m_scroll->column()->addLayout(info);
    m_scroll->addGap(8);
    m_scroll->column()->addWidget(m_seasonRow);
    m_scroll->addGap(6);
    m_scroll->column()->addWidget(m_episodeBox);
    m_scroll->column()->addWidget(m_listFailure);
    m_scroll->addGap(10);
    m_scroll->column()->addWidget(m_cast);
    m_scroll->addGap(10);
    m_scroll->column()->addStretch(1);
    // Runs again whenever the units change; the episode buttons have fixed sizes, so those already
    // made are resized here, while _showEpisodes gives new ones the same sizes.
    units().apply(this, [this, info, infoColumn, column, marks] {
        const auto &u = units();
        info->setSpacing(u.w(12));
        marks->setSpacing(u.w(8));
        column->setSpacing(u.h(3));
        infoColumn->setFixedHeight(u.w(160));
        m_seasonRow->setFixedHeight(u.h(22));
        for (TextButton *b : std::as_const(m_episodeButtons)) {
            b->setFixedSize(u.w(30), u.h(20));
            b->setTextPixelSize(u.sp(10));
        }
    });
}

// Also where the focus goes when a Retry that held it disappears (hideLoadFailure).
QWidget *SeriesDetailPage::initialFocus()
{
    return m_favoriteButton;
}

// Parts that are absent become empty but keep their separators; for example seriesName "Show",
// seasonName "Season 2", i 2 and name "Pilot" give "Show Season 2： 3 Pilot".
QString SeriesDetailPage::episodeTitle(const Item &episode, int i)
{
    return episode.seriesName.value_or(QString()) + u' ' + episode.seasonName.value_or(QString())
        + QStringLiteral("： ") + QString::number(i + 1) + u' ' + episode.name.value_or(QString());
}

void SeriesDetailPage::_initAll()
{
    _loadDetails();
}

void SeriesDetailPage::_loadDetails()
{
    // The token is captured by the reply's callback, so it lasts as long as that callback does.
    auto loading = std::make_shared<LoadingToken>();
    loading->own(m_api.details(m_item, this,
                               [this, loading](const MediaServerApi::Outcome &outcome,
                                               const MediaServerApi::Details &details) {
        if (outcome.failure == MediaServerApi::Failure::Cancelled) {
            // Back while waiting: leave the screen.
            if (Navigator::instance().top() == this)
                Navigator::instance().pop();
            return;
        }
        if (!outcome.ok()) {
            // Set on failure too, since loaded() reports that an answer came, not that it
            // succeeded.
            m_loaded = true;
            showLoadFailure(m_failure, outcome, [this] { _loadDetails(); });
            return;
        }
        // The details fill the column before the failure panel is hidden and the column is shown;
        // seasons are asked for only after this success.
        showDetails(details);
        hideLoadFailure(m_failure);
        _loadSeasons();
    }));
}

void SeriesDetailPage::_loadSeasons()
{
    auto loading = std::make_shared<LoadingToken>();
    // An item without an id asks with an empty string.
    loading->own(m_api.seasons(m_item.id.value_or(QString()), this,
                               [this, loading](const MediaServerApi::Outcome &outcome, const QList<Season> &seasons) {
        if (outcome.failure == MediaServerApi::Failure::Cancelled) {
            if (Navigator::instance().top() == this)
                Navigator::instance().pop();
            return;
        }
        if (!outcome.ok()) {
            m_loaded = true;
            // Retry runs only the seasons request again, not the details.
            showLoadFailure(m_listFailure, outcome, [this] { _loadSeasons(); });
            return;
        }
        hideLoadFailure(m_listFailure);
        _showSeasons(seasons);
    }));
}

ServerDetailPage::Facts SeriesDetailPage::facts() const
{
    return {{tr("Release"), m_item.year}, {tr("Genres"), m_item.genres}, {tr("Main Actors"), m_item.actors},
            {tr("Intro"), m_item.intro}};
}

// Each new season list selects its first season. With one season the row stays hidden but its
// episodes still load; with none, the episode box is hidden and no episode request is made.
void SeriesDetailPage::_showSeasons(const QList<Season> &seasons)
{
    m_seasons = seasons;
    m_selected = 0;
    m_loaded = true;
    m_seasonRow->reset(int(m_seasons.size()));
    m_seasonRow->setVisible(m_seasons.size() >= 2);
    m_episodeBox->setVisible(!m_seasons.isEmpty());
    if (!m_seasons.isEmpty())
        _loadEpisodes();
}

void SeriesDetailPage::_selectSeason(int index)
{
    // An index outside the season list is ignored.
    if (index < 0 || index >= m_seasons.size())
        return;
    // m_selected changes before change() so the two cells made again read the new selection: the
    // old one turns white, the new one blue.
    const int old = m_selected;
    m_selected = index;
    m_seasonRow->change(old);
    m_seasonRow->change(index);
    m_seasonRow->setCurrentIndex(index, true);
    _loadEpisodes();
}

void SeriesDetailPage::_loadEpisodes()
{
    // The list is emptied and shown first so the previous season's buttons disappear while the new
    // ones load.
    m_episodes.clear();
    _showEpisodes();
    // For example, choosing season 2 and then season 3 quickly makes loads 2 and 3; if load 2's
    // reply comes last, it no longer matches m_episodeLoad and is dropped.
    const quint64 load = ++m_episodeLoad;
    ++m_episodeLoads;
    auto loading = std::make_shared<LoadingToken>();
    loading->own(m_api.episodes(m_item.id.value_or(QString()), m_seasons.at(m_selected).id, this,
                                [this, loading, load](const MediaServerApi::Outcome &outcome, const QList<Item> &list) {
        // Counted down before the stale check, so dropped replies also end their part of
        // loadingEpisodes().
        --m_episodeLoads;
        // A reply of a season chosen before the one selected now is dropped.
        if (load != m_episodeLoad)
            return;
        if (outcome.failure == MediaServerApi::Failure::Cancelled) {
            if (Navigator::instance().top() == this)
                Navigator::instance().pop();
            return;
        }
        if (!outcome.ok()) {
            showLoadFailure(m_listFailure, outcome, [this] { _loadEpisodes(); });
            return;
        }
        // Read before hideLoadFailure hides the panel.
        const bool onRetry = m_listFailure->focusOnRetry();
        hideLoadFailure(m_listFailure);
        // Freshly opened (the focus on Favorites, or still on the loading indicator), the focus
        // goes to the first episode once there is one.
        QWidget *focus = QApplication::focusWidget();
        // The focus moves to the first episode after a Retry, or on the page's first episode load
        // when the focus is nowhere, on Favorites or outside this page; later season changes leave
        // it where it is.
        const bool focusFirst = onRetry || (load == 1 && (!focus || focus == m_favoriteButton || !isAncestorOf(focus)));
        m_episodes = list;
        _showEpisodes();
        // The focus moves only while this page is the top screen and there is at least one
        // episode.
        if (focusFirst && !m_episodeButtons.isEmpty() && Navigator::instance().top() == this)
            m_episodeButtons.first()->setFocus(Qt::OtherFocusReason);
    }));
}

void SeriesDetailPage::_reloadUserData()
{
    // Skipped without a valid season, and while an episode load is pending, because that load
    // brings fresh data itself.
    if (m_selected < 0 || m_selected >= m_seasons.size() || m_episodeLoads > 0)
        return;
    // The load number is read and not raised, so a later season change makes this reply stale, and
    // it is not counted in m_episodeLoads.
    const quint64 load = m_episodeLoad;
    m_api.episodes(m_item.id.value_or(QString()), m_seasons.at(m_selected).id, this,
                   [this, load](const MediaServerApi::Outcome &outcome, const QList<Item> &list) {
        // Another season was chosen meanwhile, or the server failed: keep what is shown.
        if (load != m_episodeLoad || !outcome.ok())
            return;
        // Compares ids in order: the same episodes in a different order count as a different list
        // and get new buttons.
        const auto ids = [](const QList<Item> &items) {
            QStringList found;
            for (const Item &i : items)
                found << i.id.value_or(QString());
            return found;
        };
        const bool sameList = ids(list) == ids(m_episodes);
        m_episodes = list;
        // The same episodes: their buttons (and the focus on one) stay as they are, with their
        // new marks.
        if (!sameList)
            _showEpisodes();
        else
            _markEpisodeButtons();
    });
}

void SeriesDetailPage::_showEpisodes()
{
    // Checked before the buttons are deleted, because deleting the focused one moves the focus
    // away.
    const bool hadFocus = m_episodeBox->isAncestorOf(QApplication::focusWidget());
    qDeleteAll(m_episodeButtons);
    m_episodeButtons.clear();
    const auto &u = units();
    for (int i = 0; i < m_episodes.size(); ++i) {
        auto *button = new TextButton(QString::number(i + 1), m_episodeBox);
        button->setObjectName(QStringLiteral("episodeButton"));
        button->setFill(Theme::tileBackground);
        button->setFixedSize(u.w(30), u.h(20));
        button->setTextPixelSize(u.sp(10));
        // The button keeps its index, so a click plays whatever episode is at that index in
        // m_episodes when it is clicked.
        connect(button, &QAbstractButton::clicked, this, [this, i] { _chooseEpisode(i); });
        m_episodeFlow->addWidget(button);
        // Shown now, so that it can take the focus at once.
        button->show();
        // m_episodeButtons and m_episodes stay the same length, index for index, which
        // _markEpisodeButtons relies on.
        m_episodeButtons << button;
    }
    _markEpisodeButtons();
    // Makes the flow lay the new set of buttons out again.
    m_episodeFlow->invalidate();
    // The focus was on a button of the list replaced: keep it in the page.
    if (hadFocus)
        (m_seasonRow->isVisible() ? static_cast<QWidget *>(m_seasonRow->ensureCell(m_selected)) : m_favoriteButton)
            ->setFocus(Qt::OtherFocusReason);
}

void SeriesDetailPage::_markEpisodeButtons()
{
    // Walks the shorter of the two lists; a played episode gets the check glyph, the others the
    // null character as their corner glyph.
    for (qsizetype i = 0; i < m_episodeButtons.size() && i < m_episodes.size(); ++i) {
        const Item &episode = m_episodes.at(i);
        const QString name = QString::number(i + 1) + u' ' + episode.name.value_or(QString());
        m_episodeButtons[i]->setCornerGlyph(episode.played ? Icons::check : QChar());
        m_episodeButtons[i]->setAccessibleName(episode.played ? tr("%1, watched").arg(name) : name);
    }
}

void SeriesDetailPage::_chooseEpisode(int index)
{
    if (index < 0 || index >= m_episodes.size())
        return;
    // The episode and its list are copied before playFrom, which may wait on the start dialog, so
    // a reload of m_episodes meanwhile does not change what plays.
    const Item episode = m_episodes.at(index);
    const QList<Item> list = m_episodes;
    playFrom(episode.playbackPositionTicks, [this, episode, list, index](std::optional<qint64> startMs) {
        openPlayer(episode, episodeTitle(episode, index), startMs, list, index);
    });
}
