#pragma once

#include "controls/FocusList.h"
#include "controls/Page.h"
#include "controls/TitleBar.h"

#include <functional>

class FocusButton;
class IconButton;

// A screen of saved sources: the title bar, then one scrolling list of rows or grid of tiles,
// one cell per source, with an add control (a large "+" above its label) scrolling above them.
// Select or a click on a cell activates its source; a long Select or a long press opens the
// source menu, "Rename" (the rename form, prefilled with the source's name) and "Delete" (at
// once, no confirmation). The page shows nothing but its background until the subclass has
// loaded its sources and calls showSources(). What a source is, how its cell looks and what
// adding, activating, renaming and deleting do belong to the subclass. UI thread only.
class SourceListPage : public Page {
    Q_OBJECT
public:
    struct Options {
        TitleBar::Settings titleBar;
        FocusList::Flow flow = FocusList::Flow::Vertical;
        QString listName;                    // object name of the list
        QString addName;                     // object name of the add control
        QString addLabel;                    // under the add control; empty: no add control
        int addGlyphSp = 28;
        int addGapH = 0;                     // between the add control and the first source
        std::function<QSize()> cellSize;     // default: full-width rows 20 h high
        std::function<int()> spacing;        // default: 5 h
        std::function<QMargins()> margins;   // default: 30 w at both sides, 5 h below
        bool sourceMenu = true;              // Rename/Delete on a long press
    };

    explicit SourceListPage(Options options, QWidget *parent = nullptr);
    ~SourceListPage() override;

    QWidget *initialFocus() override;
    TitleBar *titleBar() const { return m_titleBar; }
    IconButton *addButton() const { return m_add; }
    FocusList *list() const { return m_list; }
    bool loaded() const { return m_loaded; }

protected:
    // Shows the title bar and count sources, and gives the add control (without one, the
    // first source) the focus.
    void showSources(int count);
    // A source was appended to the subclass's list: its cell is added and takes the focus.
    void appendSource();

    virtual QString sourceName(int index) const = 0;
    // The cell of a source; by default a row with its name.
    virtual FocusButton *makeCell(int index);
    virtual void addSource() {}
    virtual void activateSource(int index) = 0;
    // Stores a new (trimmed, not empty) name for the source; false when nothing was stored.
    virtual bool renameSource(int index, const QString &name);
    // Removes the source from the subclass's list and its store; false when nothing was removed.
    virtual bool removeSource(int index);

private:
    void showSourceMenu(int index);
    void rename(int index);
    void remove(int index);
    bool valid(int index) const { return index >= 0 && index < m_list->count(); }

    TitleBar *m_titleBar;
    FocusList *m_list;
    IconButton *m_add = nullptr;
    bool m_loaded = false;
    // Counts changes of the list, so that a rename form answering after one is not applied
    // to whichever source now stands at its index.
    int m_revision = 0;
};
