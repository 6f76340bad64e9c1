/*
 * Builds the music search page as one grid focus list whose scrolling header holds the search
 * field, the search and clear buttons, and the suggestion terms. Enter in the field, the search
 * button or any suggestion button runs _search, which appends the sample search albums to
 * m_results and to the list and hides the suggestions. _clear empties both and shows the
 * suggestions again. Cells are made from m_results by index, so m_results grows before the list is
 * told of new cells. Activating a card opens that album's detail screen.
 */
#include "media_server/MusicSearchPage.h"

#include "controls/FocusList.h"
#include "controls/Navigator.h"
#include "controls/TextButton.h"
#include "controls/TextFieldRow.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "core/MusicSamples.h"
#include "media_server/Screens.h"
#include "media_server/MusicCard.h"
#include "tool/Units.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QStringList &MusicSearchPage::historyTerms()
{
    static const QStringList terms{u"琅琊榜"_s, u"甄嬛传"_s, u"庆余年"_s, u"大江大河"_s};
    return terms;
}

const QStringList &MusicSearchPage::hotTerms()
{
    static const QStringList terms{u"流浪地球"_s, u"长津湖"_s, u"觉醒年代"_s, u"山海情"_s};
    return terms;
}

MusicSearchPage::MusicSearchPage(QWidget *parent)
    : Page(parent)
    , m_titleBar(new TitleBar({.title = QString(), .showBack = true}, this))
    , m_list(new FocusList(FocusList::Flow::Grid, this))
    , m_header(new QWidget)
{
    setObjectName(u"MusicSearchPage"_s);
    setBackground(Theme::screenBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_list, 1);
    // The search field, its buttons and the suggestions scroll above the albums found.
    m_list->setObjectName(u"resultGrid"_s);
    // The header's height follows its layout's size hint, so hiding or showing the suggestions
    // changes the space above the results; it is 0 while the header has no layout.
    m_list->setHeader(m_header, [this] { return m_header->layout() ? m_header->layout()->sizeHint().height() : 0; });
    m_list->setCellFactory([this](int index) { return makeCell(index); });
    // Both sides of a card use width units, so its 90 by 112 shape holds whatever the height units
    // are.
    m_list->setCellSize([] { return QSize(units().w(90), units().w(112)); });
    m_list->setSpacing([] { return 0; });
    m_list->setContentMargins([] { return QMargins(units().w(20), 0, units().w(20), units().h(5)); });
    connect(m_list, &FocusList::activated, this, &MusicSearchPage::choose);
    _buildHeader();
    units().apply(this, [this] { _applyUnits(); });
}

void MusicSearchPage::_buildHeader()
{
    m_header->setObjectName(u"searchHeader"_s);
    auto *column = new QVBoxLayout(m_header);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new TextFieldRow(QString(), u"请输入关键词"_s, m_header);
    m_field->setObjectName(u"searchField"_s);
    m_field->setSearchLook();
    connect(m_field->field(), &QLineEdit::returnPressed, this, &MusicSearchPage::_search);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    m_searchButton = new TextButton(u"搜索"_s, m_header);
    m_searchButton->setObjectName(u"searchButton"_s);
    m_clearButton = new TextButton(u"清空"_s, m_header);
    m_clearButton->setObjectName(u"clearButton"_s);
    connect(m_searchButton, &QAbstractButton::clicked, this, &MusicSearchPage::_search);
    connect(m_clearButton, &QAbstractButton::clicked, this, &MusicSearchPage::_clear);
    for (TextButton *b : {m_searchButton, m_clearButton}) {
        b->setAccessibleName(b->text());
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_suggestions = new QWidget(m_header);
    m_suggestions->setObjectName(u"suggestions"_s);
    auto *lines = new QVBoxLayout(m_suggestions);
    lines->setContentsMargins(0, 0, 0, 0);
    // Headings and terms are appended to m_headings and m_terms in this order, history terms
    // before hot terms; _applyUnits sizes them from those lists.
    const QList<std::pair<QString, QStringList>> groups{{u"历史搜索"_s, historyTerms()}, {u"热门搜索"_s, hotTerms()}};
    for (const auto &[heading, terms] : groups) {
        auto *label = new QLabel(heading, m_suggestions);
        label->setStyleSheet(u"color: white; background: transparent;"_s);
        m_headings << label;
        lines->addWidget(label);
        auto *row = new QHBoxLayout;
        for (const QString &term : terms) {
            auto *b = new TextButton(term, m_suggestions);
            b->setObjectName(u"suggestion"_s);
            b->setAccessibleName(term);
            b->setFill(Theme::tileBackground);
            // The clicked term is not read: every suggestion runs the same search as the button.
            connect(b, &QAbstractButton::clicked, this, &MusicSearchPage::_search);
            m_terms << b;
            row->addWidget(b);
        }
        row->addStretch(1);
        lines->addLayout(row);
    }
    column->addWidget(m_suggestions);
}

void MusicSearchPage::_applyUnits()
{
    const auto &u = units();
    m_field->setFixedHeight(u.h(26));
    for (TextButton *b : {m_searchButton, m_clearButton}) {
        b->setTextPixelSize(u.sp(11));
        b->setFixedSize(u.w(60), u.h(22));
    }
    for (QLabel *l : m_headings)
        l->setFont(Theme::textFont(u.sp(12), true));
    for (TextButton *b : m_terms) {
        b->setTextPixelSize(u.sp(10));
        b->setFixedHeight(u.h(20));
        b->setMinimumWidth(u.w(60));
    }
    m_header->layout()->setSpacing(u.h(6));
}

QWidget *MusicSearchPage::initialFocus()
{
    return m_field->field();
}

void MusicSearchPage::_initAll()
{
    // Each entry to the page starts with no results.
    m_list->reset(0);
    m_field->field()->setFocus(Qt::OtherFocusReason);
}

void MusicSearchPage::_search()
{
    // The preview searches nothing: every search shows the first sample albums once more.
    const bool fromSuggestion = m_suggestions->isAncestorOf(QApplication::focusWidget());
    // Index of the first new card; e.g. with six results already shown, the new cards start at 6.
    const int first = int(m_results.size());
    m_results += MusicSamples::albums(MusicSamples::searchAlbums);
    m_suggestions->hide();
    // Activating the layout now makes its size hint reflect the hidden suggestions, so the header
    // height is current before cards are appended.
    m_header->layout()->activate();
    // m_results was extended first because the list may build the new cells from it at once.
    m_list->append(MusicSamples::searchAlbums);
    // A suggestion just went away with the focus it had: the focus goes to the new albums.
    if (fromSuggestion)
        m_list->setCurrentIndex(first, true);
}

void MusicSearchPage::_clear()
{
    m_results.clear();
    m_suggestions->show();
    // As in _search, the layout is settled before the list changes so the header height includes
    // the suggestions shown again.
    m_header->layout()->activate();
    // Only the results go; the text in the field stays as typed.
    m_list->reset(0);
}

FocusButton *MusicSearchPage::makeCell(int index)
{
    const Music &album = m_results.at(index);
    return new MusicCard(album.image, album.name, album.auther);
}

void MusicSearchPage::choose(int index)
{
    // Activations outside m_results are ignored.
    if (index >= 0 && index < m_results.size())
        Navigator::instance().open<Screen::MusicDetail>(m_results.at(index));
}
