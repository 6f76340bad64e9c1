#pragma once

#include "controls/FocusList.h"

#include <QWidget>

#include <functional>

// A full-window overlay holding one or two list columns at the left edge of the window, each
// on its own translucent black, above a player. Outside full screen a strip at the top is
// left to the player's title bar, which stays usable. A click beside the columns closes it;
// Escape closes it as it closes any overlay. Used by the channel menu and the track menus.
class SideListOverlay : public QWidget {
    Q_OBJECT
public:
    struct Column {
        std::function<int()> width;   // pixels, re-read on every layout
        qreal opacity = 0.6;          // of the black behind the column
    };

    explicit SideListOverlay(QWidget *parent = nullptr);

    // Adds a column; the list is the overlay's child.
    FocusList *addColumn(const Column &column);
    FocusList *column(int i) const { return m_lists.value(i); }

    // Shows the overlay above the current screen (dismissible, full window).
    void showOverTop();
    void close();

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Places the columns; subclasses place their own extras after calling it.
    virtual void layoutColumns();
    // Height of the strip left to the title bar (0 in full screen).
    int topInset() const;

private:
    QList<Column> m_columns;
    QList<FocusList *> m_lists;
};
