/*
 * Builds the frame the movie and series pages share: a title bar over a scrolling column, a
 * failure panel that can take the column's place, and the parts the subclasses lay out. The
 * favourite and watched toggles show the new state at once and turn it back when the server
 * refuses it, if no later toggle has changed it since; the opener's callback goes to the request
 * as a separate argument. Each failure panel's Retry runs what m_retries last stored for it, and a
 * session the server ended passes the same retry to ServerSession. A finished playback marks the
 * page stale and reloads user data at once if the page is visible, else in _reshown.
 */
#include "media_server/ServerDetailPage.h"

#include "controls/FailurePanel.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/Navigator.h"
#include "controls/ScrollColumn.h"
#include "controls/StartDialog.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "controls/TextButton.h"
#include "controls/Toast.h"
#include "media_server/DetailParts.h"
#include "media_server/ServerSession.h"
#include "tool/Units.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ServerDetailPage::ServerDetailPage(const ServerItemChoice &choice, QWidget *parent)
    : Page(parent)
    , m_api(choice.source)
    , m_item(choice.item)
    , m_changed(choice.changed)
{
    setBackground(Theme::screenBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = QString(), .showBack = true}, this);
    layout->addWidget(m_titleBar);
    m_scroll = new ScrollColumn(this);
    m_scroll->setSideMargins(16);
    layout->addWidget(m_scroll, 1);
    // Shares the column's stretch; showLoadFailure hides the scroll column when this panel shows.
    m_failure = makeFailurePanel(this);
    layout->addWidget(m_failure, 1);
    ServerSession::follow(this, m_api);

    QWidget *content = m_scroll->content();
    m_picture = new DetailPicture(240, 160, QStringLiteral(":/assets/place_image.jpg"), content);
    m_picture->setObjectName(QStringLiteral("detailPicture"));
    const QString id = m_item.id.value_or(QString());
    // Without an id no image is asked for, and the picture keeps the placeholder given to it.
    if (!id.isEmpty())
        m_picture->load(QUrl(m_api.imageUrl(id, MediaServerApi::Image::Backdrop, m_item.image.value_or(QString()), 800)),
                        m_api.headers());
    m_name = new QLabel(m_item.name.value_or(QString()), content);
    m_name->setObjectName(QStringLiteral("detailName"));
    m_name->setWordWrap(true);
    m_name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_favoriteButton = new IconButton(Icons::favorite, content);
    m_favoriteButton->setObjectName(QStringLiteral("favoriteButton"));
    m_favoriteButton->setLabelBeside(true);
    m_favoriteButton->setFill(Theme::tileBackground);
    connect(m_favoriteButton, &QAbstractButton::clicked, this, &ServerDetailPage::_toggleFavorite);
    m_watchedButton = new IconButton(Icons::check, content);
    m_watchedButton->setObjectName(QStringLiteral("watchedButton"));
    m_watchedButton->setLabelBeside(true);
    m_watchedButton->setFill(Theme::tileBackground);
    connect(m_watchedButton, &QAbstractButton::clicked, this, &ServerDetailPage::_toggleWatched);
    m_markFailure = new QLabel(content);
    m_markFailure->setObjectName(QStringLiteral("markFailure"));
    m_markFailure->setWordWrap(true);
    m_markFailure->setStyleSheet(QStringLiteral("color: #ff8a80; background: transparent;"));
    // Hidden until a watched mark fails; each new attempt hides it again.
    m_markFailure->hide();
    m_cast = new CastView(content);
    // Runs again when the units change; _showWatched is inside because its label size comes from
    // the units, unlike the favourite's colours set below.
    units().apply(this, [this] {
        const auto &u = units();
        m_name->setFont(Theme::textFont(u.sp(14), true));
        m_favoriteButton->setGlyphPixelSize(u.sp(11));
        m_favoriteButton->setLabel(tr("Favorites"), u.sp(10));
        m_favoriteButton->setFixedSize(u.w(70), u.h(20));
        m_watchedButton->setGlyphPixelSize(u.sp(11));
        m_watchedButton->setFixedSize(u.w(110), u.h(20));
        m_markFailure->setFont(Theme::textFont(u.sp(8)));
        _showWatched();
    });
    _showFavorite();
}

// A playback that ended while the page was hidden left it stale; it reloads once the page is shown
// again.
void ServerDetailPage::_reshown()
{
    if (m_stale)
        _refresh();
}

void ServerDetailPage::_refresh()
{
    // Cleared before the reload so the next playback result can mark the page stale again.
    m_stale = false;
    _reloadUserData();
}

FailurePanel *ServerDetailPage::makeFailurePanel(QWidget *parent)
{
    auto *panel = new FailurePanel(FailurePanel::loadingFailed(), parent);
    connect(panel, &FailurePanel::retryRequested, this, [this, panel] {
        // The retry is looked up when Retry is pressed, so the panel runs the one stored last; a
        // panel with none stored does nothing.
        if (const auto retry = m_retries.value(panel))
            retry();
    });
    return panel;
}

void ServerDetailPage::showLoadFailure(FailurePanel *panel, const MediaServerApi::Outcome &outcome,
                                       std::function<void()> retry)
{
    // Replaces any earlier retry of the same panel.
    m_retries.insert(panel, std::move(retry));
    // Only the main panel replaces the whole column; the other panels sit inside it.
    if (panel == m_failure)
        m_scroll->hide();
    // The second argument is true only while this page is the top screen.
    panel->showFailure(outcome.reason, Navigator::instance().top() == this);
    if (outcome.failure == MediaServerApi::Failure::SessionEnded)
        ServerSession::ended(this, source(), [this, panel] {
            // Looked up when the sign-in ends, so a retry stored in the meantime for this panel is
            // the one that runs.
            if (const auto retry = m_retries.value(panel))
                retry();
        });
}

void ServerDetailPage::hideLoadFailure(FailurePanel *panel)
{
    // Read before the panel is hidden.
    const bool onRetry = panel->focusOnRetry();
    panel->hide();
    if (panel == m_failure)
        m_scroll->show();
    if (onRetry) {
        // initialFocus may return null; then the focus is left as it is.
        if (QWidget *first = initialFocus())
            first->setFocus(Qt::OtherFocusReason);
    }
}

QList<ClampedText *> ServerDetailPage::makeFactLines(int otherLines)
{
    // Calls the virtual facts(), so it must run from a subclass constructor; each call appends to
    // m_facts, so it runs once.
    const qsizetype count = facts().size();
    for (qsizetype i = 0; i < count; ++i) {
        // For example four facts with otherLines of 1 give lines of 1, 1, 1 and 5 lines.
        auto *line = new ClampedText(i == count - 1 ? 5 : otherLines, m_scroll->content());
        units().apply(line, [line] { line->setTextFont(Theme::textFont(units().sp(9))); });
        m_facts << line;
    }
    // The item given by the opener fills the lines at once; showDetails fills them again when the
    // details come.
    showFacts();
    return m_facts;
}

void ServerDetailPage::showFacts()
{
    const Facts shown = facts();
    // Walks the shorter of the facts and the lines; an absent value is passed as an empty string.
    for (qsizetype i = 0; i < shown.size() && i < m_facts.size(); ++i)
        m_facts[i]->setText(DetailTexts::fact(shown[i].first, shown[i].second.value_or(QString())));
}

QStringList ServerDetailPage::factTexts() const
{
    QStringList texts;
    for (const ClampedText *line : m_facts)
        texts << line->text();
    return texts;
}

void ServerDetailPage::showDetails(const MediaServerApi::Details &details)
{
    // The whole item is replaced by the one from the details, so later reads of m_item see the
    // complete data.
    m_item = details.item;
    m_favorite = details.favorite;
    m_played = details.played;
    _showFavorite();
    _showWatched();
    showFacts();
    m_cast->setPeople(m_item.people, [this](const People &person) {
        // A person without an id or an image tag gets an empty URL.
        if (person.id.isEmpty() || person.primaryImageTag.isEmpty())
            return QUrl();
        return QUrl(m_api.imageUrl(person.id, MediaServerApi::Image::Primary, person.primaryImageTag, 400));
    });
}

void ServerDetailPage::showFavorite(bool favorite)
{
    m_favorite = favorite;
    _showFavorite();
}

void ServerDetailPage::showPlayed(bool played)
{
    m_played = played;
    // Also written into m_item so code reading the item sees the same mark.
    m_item.played = played;
    _showWatched();
}

void ServerDetailPage::_toggleWatched()
{
    const QString id = m_item.id.value_or(QString());
    if (id.isEmpty())
        return;
    // For example with m_played false, mark is true: the button shows "Mark as unwatched" at once;
    // if the server refuses and m_played is still true, it shows false again with the reason.
    const bool mark = !m_played;
    // Copied so the callback keeps working without capturing this page.
    const UserDataChanged changed = m_changed;
    std::function<void()> taken;
    if (changed)
        taken = [changed] { changed(UserDataChange::Watched); };
    m_markFailure->hide();
    m_api.setPlayed(id, mark, this, [this, mark](const MediaServerApi::Outcome &outcome, bool) {
        // A cancelled request changes nothing; the mark shown stays.
        if (outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        if (!outcome.ok()) {
            // The server keeps the old state: the button shows it again, and why, beside it.
            if (m_played == mark)
                showPlayed(!mark);
            m_markFailure->setText(tr("Not marked: %1").arg(outcome.reason));
            m_markFailure->show();
            return;
        }
        // What the mark changed besides (a series' episodes, a movie's resume point).
        _reloadUserData();
    }, taken);
    // The new state is shown right after the request starts, not when the server answers.
    showPlayed(mark);
}

void ServerDetailPage::_showWatched()
{
    // The label names what a click will do, the opposite of the current mark.
    m_watchedButton->setLabel(m_played ? tr("Mark as unwatched") : tr("Mark as watched"), units().sp(10));
    m_watchedButton->setAccessibleName(m_watchedButton->label());
}

void ServerDetailPage::_toggleFavorite()
{
    const QString id = m_item.id.value_or(QString());
    if (id.isEmpty())
        return;
    const bool mark = !m_favorite;
    // The screens below learn of the new mark once the server has it, even after this page
    // closed.
    const UserDataChanged changed = m_changed;
    std::function<void()> taken;
    if (changed)
        taken = [changed] { changed(UserDataChange::Favorite); };
    m_api.setFavorite(id, mark, this, [this, mark](const MediaServerApi::Outcome &outcome, bool) {
        // Success and cancellation leave the shown heart as it is.
        if (outcome.ok() || outcome.failure == MediaServerApi::Failure::Cancelled)
            return;
        // The server did not take it: the heart shows what the server keeps, and why.
        if (m_favorite == mark) {
            // Turned back only when no later toggle has changed the flag since this one.
            m_favorite = !mark;
            _showFavorite();
        }
        // Unlike the watched mark, a refused favourite shows its reason in a toast.
        Toast::show(outcome.reason);
    }, taken);
    m_favorite = mark;
    _showFavorite();
}

void ServerDetailPage::_showFavorite()
{
    m_favoriteButton->setGlyphColour(m_favorite ? Theme::red : QColor(Qt::white));
    m_favoriteButton->setAccessibleName(m_favorite ? tr("Favorites, marked") : tr("Favorites"));
}

void ServerDetailPage::playFrom(qint64 ticks, const std::function<void(std::optional<qint64>)> &play)
{
    // No position (see the header's rule on ticks) plays from the start without asking; otherwise
    // the dialog gets the position and calls play with the chosen start.
    const std::optional<qint64> at = MediaItemReader::startPositionMs(ticks);
    if (!at) {
        play(std::nullopt);
        return;
    }
    StartDialog::show(*at, play);
}

void ServerDetailPage::openPlayer(const Item &item, const QString &title, std::optional<qint64> startMs,
                                  const QList<Item> &items, int index)
{
    // A playback ended (reported and answered): what it changed is shown again, at once when
    // this page is on screen, else when the user comes back to it; the screens below too.
    const QPointer<ServerDetailPage> self(this);
    // Copied by value so the playback callback does not depend on this page still existing.
    const UserDataChanged changed = m_changed;
    const auto played = [self, changed](const PlaybackResult &) {
        // The QPointer is null once the page is destroyed; then only the opener's callback runs.
        if (self) {
            self->m_stale = true;
            if (self->isVisible())
                self->_refresh();
        }
        if (changed)
            changed(UserDataChange::Played);
    };
    Navigator::instance().open<Screen::ServerVideoPlayer>(
        ServerPlayback{item, title, startMs, items, index, m_api.source(), played});
}
