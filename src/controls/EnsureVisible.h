#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Scrolls every enclosing scroll area so that the wrapped row lies at the given fraction of
// the visible extent (0 top, 0.5 centred, 1 bottom) whenever the focus moves into it, even if
// it is already visible; animated over 100 ms, ease in-out. It never takes the focus.
class EnsureVisible final : public QObject {
    Q_OBJECT
public:
    EnsureVisible(QWidget *child, qreal alignment = 0.5);

    static constexpr int durationMs = 100;

    // The scroll value that places a child spanning [childStart, childStart + childExtent)
    // at the alignment of a viewport of viewportExtent, clamped to [0, maximum].
    static int targetValue(int childStart, int childExtent, int viewportExtent, qreal alignment, int maximum);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reveal();

    QPointer<QWidget> m_child;
    qreal m_alignment;
};
