#pragma once

#include <QScrollArea>

class QSpacerItem;
class QVBoxLayout;

// A vertically scrolling column of form rows (fields, buttons) on a transparent background;
// lists of entries use FocusList. It never takes the focus and leaves the arrow keys to the
// directional focus movement.
class ScrollColumn final : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollColumn(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    // A gap of h design units, kept in units on every resize.
    void addGap(qreal h);
    // Left and right margins of w design units, kept in units on every resize.
    void setSideMargins(qreal w);
    QWidget *content() const { return widget(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyUnits();

    QVBoxLayout *m_column;
    QList<QPair<QSpacerItem *, qreal>> m_gaps;
    qreal m_sideMargins = 0;
};
