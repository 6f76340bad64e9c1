#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A vertically scrolling column of rows on a transparent background. It never takes the
// focus and leaves the arrow keys to the directional focus movement; the rows scroll into
// view through EnsureVisible.
class ScrollColumn final : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollColumn(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    QWidget *content() const { return widget(); }
    void clearRows();
    // Shows rows added to a visible column now rather than on the next event loop pass, so
    // that one of them can take the focus at once.
    void showRows();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_column;
};
