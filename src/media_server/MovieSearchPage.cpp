/*
 * Builds a search screen for one media-server source, with a field, Search and Clear buttons, a
 * grid of result cards, a "no result" label and a failure panel. _search trims the field and
 * passes the term to _searchFor, which tags each request with an increasing counter m_search, so
 * that only the reply matching the latest value is applied. _clear also bumps the counter, so any
 * reply still on its way is dropped. _render sets what is visible from m_items, m_searched and
 * m_searching. Changes reported by detail pages opened from the results go out through
 * userDataChanged.
 */
#include "media_server/MovieSearchPage.h"

#include "controls/FailurePanel.h"
#include "controls/FocusList.h"
#include "controls/LoadingToken.h"
#include "controls/Navigator.h"
#include "controls/RemoteLineEdit.h"
#include "controls/TextButton.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "controls/Toast.h"
#include "media_server/MovieCard.h"
#include "media_server/ServerSession.h"
#include "tool/Units.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

MovieSearchPage::MovieSearchPage(const NetworkFolder &source, QWidget *parent)
    : Page(parent)
    , m_api(source)
{
    setObjectName(QStringLiteral("MovieSearchPage"));
    setBackground(Theme::screenBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar({.title = QString(), .showBack = true}, this);
    layout->addWidget(m_titleBar);

    auto *body = new QVBoxLayout;
    m_field = new RemoteLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(tr("Input Keywords"));
    m_field->setAccessibleName(tr("Input Keywords"));
    m_field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_field, &QLineEdit::returnPressed, this, &MovieSearchPage::_search);
    body->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    m_searchButton = new TextButton(tr("Search"), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setAccessibleName(tr("Search"));
    m_clearButton = new TextButton(tr("Clear"), this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setAccessibleName(tr("Clear"));
    connect(m_searchButton, &QAbstractButton::clicked, this, &MovieSearchPage::_search);
    connect(m_clearButton, &QAbstractButton::clicked, this, &MovieSearchPage::_clear);
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_clearButton);
    buttons->addStretch(1);
    body->addLayout(buttons);

    m_results = new FocusList(FocusList::Flow::Grid, this);
    m_results->setObjectName(QStringLiteral("searchResults"));
    // One card per index of m_items; FocusList asks for cells after reset() in _render.
    m_results->setCellFactory([this](int i) { return MovieCard::of(m_api, m_items.at(i)); });
    m_results->setCellSize([] { return QSize(units().w(96), units().w(133)); });
    m_results->setSpacing([] { return 0; });
    m_results->setContentMargins([] { return QMargins(); });
    m_results->setKeyHandler([this](int index, int key) { return _cardKey(index, key); });
    // Indexes outside m_items are ignored.
    connect(m_results, &FocusList::activated, this, [this](int index) {
        if (index < 0 || index >= m_items.size())
            return;
        // The detail page may call back after this page has been deleted; the QPointer then reads
        // null and nothing is emitted.
        const QPointer<MovieSearchPage> self(this);
        MovieCard::open(m_api.source(), m_items.at(index), [self](UserDataChange change) {
            if (self)
                emit self->userDataChanged(change);
        });
    });
    body->addWidget(m_results, 1);
    // Shown only once a search finished with no hits; see _render.
    m_null = new QLabel(tr("Result：Null"), this);
    m_null->setObjectName(QStringLiteral("nullText"));
    m_null->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_null->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    body->addWidget(m_null, 1);
    m_failure = new FailurePanel(FailurePanel::loadingFailed(), this);
    // Retries the term that failed, not the field's current text, which may have been edited
    // since.
    connect(m_failure, &FailurePanel::retryRequested, this, [this] { _searchFor(m_failedTerm); });
    body->addWidget(m_failure, 1);
    body->addStretch(0);
    layout->addLayout(body, 1);

    units().apply(this, [this, body, buttons] {
        const auto &u = units();
        body->setContentsMargins(u.w(16), u.h(8), u.w(16), 0);
        body->setSpacing(u.h(6));
        buttons->setSpacing(u.w(10));
        const int radius = u.h(10);
        // A height of twice the border radius makes both ends fully round.
        m_field->setFixedHeight(2 * radius);
        m_field->setFont(Theme::textFont(u.sp(11)));
        // Rounded at the ends; ringed in white while it has the focus.
        m_field->setStyleSheet(QStringLiteral(
            "QLineEdit { color: white; background: rgba(255,255,255,30); border: 1px solid #BDBDBD;"
            " border-radius: %1px; padding: 0px %2px; selection-background-color: #045CA7; }"
            "QLineEdit:focus { border: 2px solid white; }").arg(radius).arg(u.w(8)));
        for (TextButton *b : {m_searchButton, m_clearButton}) {
            b->setFixedSize(u.w(80), u.h(20));
            b->setTextPixelSize(u.sp(11));
        }
        m_null->setFont(Theme::textFont(u.sp(11)));
    });
    ServerSession::follow(this, m_api);
    // Starts with nothing shown: no items and no finished search.
    _render();
}

QWidget *MovieSearchPage::initialFocus()
{
    return m_field;
}

void MovieSearchPage::keyPressEvent(QKeyEvent *event)
{
    // Down from the field lands on Search, the button that acts on what was typed.
    if (event->key() == Qt::Key_Down && m_field->hasFocus()) {
        m_searchButton->setFocus(Qt::TabFocusReason);
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

void MovieSearchPage::_search()
{
    const QString term = m_field->text().trimmed();
    // A blank term clears earlier results and shows a toast, without sending a request.
    if (term.isEmpty()) {
        m_items.clear();
        _render();
        Toast::show(tr("Input Keywords"));
        return;
    }
    _searchFor(term);
}

void MovieSearchPage::_searchFor(const QString &term)
{
    m_items.clear();
    // If search 3 is still on its way when search 4 starts, its reply finds 3 != 4 and returns
    // without changing anything.
    const quint64 search = ++m_search;
    m_searching = true;
    _render();
    auto loading = std::make_shared<LoadingToken>();
    loading->own(m_api.search(term, this,
                              [this, loading, search, term](const MediaServerApi::Outcome &outcome,
                                                      const MediaItemReader::Page &page) {
        if (search != m_search)
            return;
        m_searching = false;
        // A cancelled search leaves the page as it was; a failed one says why, with Retry.
        if (outcome.failure == MediaServerApi::Failure::Cancelled) {
            _render();
            return;
        }
        if (!outcome.ok()) {
            // Cleared so the "no result" label stays hidden while the failure is shown.
            m_searched = false;
            m_failedTerm = term;
            _render();
            m_failure->showFailure(outcome.reason, Navigator::instance().top() == this);
            if (outcome.failure == MediaServerApi::Failure::SessionEnded)
                ServerSession::ended(this, m_api.source(), [this, term] { _searchFor(term); });
            return;
        }
        m_items = page.items;
        m_searched = true;
        // Read before _render, which may hide the panel.
        const bool onRetry = m_failure->focusOnRetry();
        _render();
        // After a retry, the focus goes to the first card, or to Search when nothing was found.
        if (onRetry)
            (m_items.isEmpty() ? static_cast<QWidget *>(m_searchButton) : m_results->ensureCell(0))
                ->setFocus(Qt::OtherFocusReason);
    }));
}

void MovieSearchPage::_clear()
{
    // Bumped so that a reply still on its way is dropped.
    ++m_search;
    m_searching = false;
    m_items.clear();
    m_searched = false;
    m_field->clear();
    _render();
}

void MovieSearchPage::_render()
{
    // A failure stays only until something else is shown; Retry keeps it while it runs.
    if (!m_failure->focusOnRetry() || !m_searching)
        m_failure->hide();
    // Rebuilds the cells from m_items, giving zero cells after a clear or while a search runs.
    m_results->reset(int(m_items.size()));
    m_results->setVisible(!m_items.isEmpty());
    m_null->setVisible(m_searched && !m_searching && m_items.isEmpty());
}

bool MovieSearchPage::_cardKey(int, int key) const
{
    // Every card has the index 0 and the page marker is not the movie home's: Up goes on,
    // Left stays, Right stays only when there is one result.
    switch (key) {
    case Qt::Key_Left:
        return true;
    case Qt::Key_Right:
        // With a single result Right is consumed here; with more results it is left to the list.
        return m_items.size() == 1;
    default:
        return false;
    }
}
