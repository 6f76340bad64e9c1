/*
 * Base page for a list of sources: a title bar over a FocusList whose cells are made on demand
 * from sourceName, with an optional add control scrolling above the cells and an optional
 * long-press menu to rename or delete. The title bar and the list stay hidden until showSources
 * gives the count. renameSource and removeSource refuse by default, so rename and delete change
 * nothing unless a subclass accepts them. m_revision counts every change to the list, so an answer
 * from the rename screen that arrives after the list changed is dropped.
 */
#include "controls/SourceListPage.h"

#include "controls/DialogBox.h"
#include "controls/IconButton.h"
#include "controls/Icons.h"
#include "controls/NameRow.h"
#include "controls/Navigator.h"
#include "controls/RenamePage.h"
#include "tool/Units.h"

#include <QVBoxLayout>

#include <algorithm>

SourceListPage::SourceListPage(Options options, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar(std::move(options.titleBar), this);
    layout->addWidget(m_titleBar);
    m_list = new FocusList(options.flow, this);
    m_list->setObjectName(options.listName);
    layout->addWidget(m_list, 1);

    // The add control and its header exist only when a label is given; m_add stays null otherwise.
    if (!options.addLabel.isEmpty()) {
        // The add control scrolls with the cells, above them; a 30 h gap above it while the
        // list is empty.
        auto *header = new QWidget;
        auto *headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        m_add = new IconButton(Icons::add, header);
        m_add->setObjectName(options.addName);
        headerLayout->addWidget(m_add, 0, Qt::AlignHCenter | Qt::AlignBottom);
        connect(m_add, &QAbstractButton::clicked, this, [this] { addSource(); });
        // e.g. a button 40 px high and a gap of 10 px give a header of 50 px, plus h(30) while the
        // list has no cells; the function is re-read, so the header shrinks once a cell exists.
        m_list->setHeader(header, [this, gap = options.addGapH] {
            return m_add->sizeHint().height() + units().h(gap) + (m_list->count() == 0 ? units().h(30) : 0);
        });
        units().apply(this, [this, glyph = options.addGlyphSp, label = options.addLabel] {
            m_add->setGlyphPixelSize(units().sp(glyph));
            m_add->setLabel(label, units().sp(12));
        });
    }

    m_list->setCellFactory([this](int index) { return makeCell(index); });
    // Each sizing option falls back to a default here when it is not set.
    m_list->setCellSize(options.cellSize ? options.cellSize : [] { return QSize(0, units().h(20)); });
    m_list->setSpacing(options.spacing ? options.spacing : [] { return units().h(5); });
    m_list->setContentMargins(options.margins ? options.margins
                                              : [] { return QMargins(units().w(30), 0, units().w(30), units().h(5)); });
    // Activations of an index that valid() refuses are dropped before reaching activateSource.
    connect(m_list, &FocusList::activated, this, [this](int index) {
        if (valid(index))
            activateSource(index);
    });
    // Without the menu option a long press on a cell does nothing here.
    if (options.sourceMenu)
        connect(m_list, &FocusList::longPressed, this, &SourceListPage::showSourceMenu);
    // Hidden until showSources, so an unloaded page shows neither an empty list nor its title.
    m_titleBar->hide();
    m_list->hide();
}

SourceListPage::~SourceListPage() = default;

QWidget *SourceListPage::initialFocus()
{
    // The add control leads whenever it exists, even over existing cells.
    if (m_add)
        return m_add;
    // Without an add control the current cell leads; an empty list leaves it to the navigator.
    return m_list->count() > 0 ? m_list->ensureCell(std::max(0, m_list->currentIndex())) : nullptr;
}

void SourceListPage::showSources(int count)
{
    m_loaded = true;
    // Any rename answer still pending for the earlier list is now stale.
    ++m_revision;
    m_titleBar->show();
    m_list->show();
    m_list->reset(count);
    // Focus moves only after reset, since initialFocus asks the list for the current cell.
    if (QWidget *first = initialFocus())
        first->setFocus(Qt::OtherFocusReason);
}

void SourceListPage::appendSource()
{
    ++m_revision;
    m_list->append();
    // The new source becomes the current cell, the last one.
    m_list->setCurrentIndex(m_list->count() - 1);
}

FocusButton *SourceListPage::makeCell(int index)
{
    const QString name = sourceName(index);
    auto *row = new NameRow(name);
    // Screen readers get the same name that the row shows.
    row->setAccessibleName(name);
    return row;
}

bool SourceListPage::renameSource(int, const QString &)
{
    return false;
}

bool SourceListPage::removeSource(int)
{
    return false;
}

void SourceListPage::showSourceMenu(int index)
{
    // Each entry captures the index that was long-pressed; both check it again before acting.
    DialogBox::show(150, QString(),
                    {{tr("Rename"), {}, [this, index] { rename(index); }},
                     {tr("Delete"), {}, [this, index] { remove(index); }}});
}

void SourceListPage::rename(int index)
{
    if (!valid(index))
        return;
    // The callback runs when the rename page closes; the captured revision is compared so that, if
    // the list was reloaded or changed meanwhile, the index no longer trusted to name the same
    // source is not renamed.
    Navigator::instance().open<Screen::Rename>(sourceName(index), [this, index, revision = m_revision](const QString &name) {
        if (name.isEmpty() || revision != m_revision || !valid(index) || !renameSource(index, name))
            return;
        // A successful rename counts as a change, and only the renamed cell is rebuilt.
        ++m_revision;
        m_list->change(index);
    });
}

void SourceListPage::remove(int index)
{
    // The cell goes only after removeSource accepts; with the default refusal the list stays as it
    // is.
    if (!valid(index) || !removeSource(index))
        return;
    ++m_revision;
    m_list->remove(index);
    // With the last cell gone nothing in the list can hold the focus, so it goes to the add
    // control if there is one.
    if (m_list->count() == 0 && m_add)
        m_add->setFocus(Qt::OtherFocusReason);
}
