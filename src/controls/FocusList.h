#pragma once

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

class FocusButton;
class QScrollBar;

// A focusable list of rows or cards over a count of entries: a vertical list, a horizontal
// row or a wrapping grid of cells of one size. Only the cells near the visible part exist as
// widgets (made by the row factory on demand), so lists of thousands of entries open at once.
//
// Keys reach each cell through FocusKeyboardListener: a short Select or a click reports
// activated(index), a long Select or a long mouse press longPressed(index); arrows move to
// the neighbouring cell, and an arrow that leaves an edge goes on to the directional focus
// movement of the screen. A cell that takes the focus becomes current and is scrolled to the
// alignment (centred by default). Entries are appended, inserted, changed and removed without
// touching the other cells, the focus or the scroll position. Sizes are rules, re-applied on
// every resize of the list and every change of the design units. UI thread only.
class FocusList final : public QScrollArea {
    Q_OBJECT
public:
    enum class Flow { Vertical, Horizontal, Grid };

    // Makes the cell of an entry; the list parents, places and wires it. Cells must carry an
    // accessible name (their visible text, plus their state where they have one).
    using CellFactory = std::function<FocusButton *(int index)>;
    // Answers true when it handled the key on the cell at index (before the list's own rules).
    using KeyHandler = std::function<bool(int index, int key)>;

    explicit FocusList(Flow flow, QWidget *parent = nullptr);
    ~FocusList() override;

    void setCellFactory(CellFactory factory) { m_factory = std::move(factory); }
    // Cell size in pixels. A zero width (vertical flow) fills the width; a zero height
    // (horizontal flow) fills the height.
    void setCellSize(std::function<QSize()> rule);
    // Cells of a grid as columns of equal width filling the view, each widthPerHeight as wide
    // as high, without gaps (the cells draw their own).
    void setEqualColumns(int columns, qreal widthPerHeight);
    void setSpacing(std::function<int()> rule);
    void setContentMargins(std::function<QMargins()> rule);
    // A widget scrolled with the cells, above them (vertical list and grid); height by rule.
    // When a control in it takes the focus, the list scrolls back to its top.
    void setHeader(QWidget *header, std::function<int()> height);
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void setScrollAlignment(qreal alignment) { m_alignment = alignment; }
    // nearEnd() fires once per count when the current index comes within this many entries
    // of the end (paging); 0 turns it off.
    void setNearEndDistance(int entries) { m_nearEndDistance = entries; }

    int count() const { return int(m_cells.size()); }
    void reset(int count);
    void append(int n = 1);
    void insert(int index, int n = 1);
    void remove(int index, int n = 1);
    // Makes the cell of index anew (its entry changed).
    void change(int index);

    int currentIndex() const { return m_current; }
    // Makes index current; with focus, its cell takes the focus (now, or once the list shows).
    void setCurrentIndex(int index, bool focus = true);
    // The cell of index if it exists now, else nullptr.
    FocusButton *cellAt(int index) const;
    // The cell of index, made if need be (it stays while it is current or near the view).
    FocusButton *ensureCell(int index);
    int indexOf(const QWidget *cell) const;
    // Cells per line of a grid (1 for a vertical list).
    int columns() const { return m_columns; }
    QRect cellRect(int index) const;

signals:
    void activated(int index);
    void longPressed(int index);
    void currentChanged(int index);
    void nearEnd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void onFocusChanged(QWidget *old, QWidget *now);
    void materialise();
    FocusButton *make(int index);
    void place(int index);
    void drop(int index);
    void renumber(int from);
    int neighbour(int index, int key) const;
    bool onCellKey(FocusButton *cell, int key);
    void scrollTo(int index, bool animate);
    static void animateScroll(QScrollBar *bar, int target);
    void checkNearEnd();

    Flow m_flow;
    CellFactory m_factory;
    KeyHandler m_keyHandler;
    std::function<QSize()> m_cellSize;
    std::function<int()> m_spacing;
    std::function<QMargins()> m_margins;
    std::function<int()> m_headerHeight;
    QPointer<QWidget> m_header;
    QWidget *m_content;
    std::vector<QPointer<FocusButton>> m_cells;
    int m_current = -1;
    int m_columns = 1;
    int m_nearEndDistance = 0;
    int m_nearEndFiredAt = -1;
    bool m_focusWhenShown = false;
    qreal m_alignment = 0.5;
};
