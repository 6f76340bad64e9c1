#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Directional focus movement: moves the keyboard focus from the focused widget to the
// nearest focusable widget in the direction of an arrow key, within a scope (the top page or
// overlay). Written once for every screen; screens only consume the keys they handle.
namespace FocusNavigation {

enum class Direction { Left, Right, Up, Down };

// Index of the best candidate rectangle for moving from `from` in direction d, or -1.
// Candidates must lie beyond `from` in that direction; Left and Right only reach rectangles
// that share some height with `from`; Up and Down prefer rectangles that share some width.
// The nearest by distance along the direction, with sideways offset weighted double, wins.
int pick(const QRect &from, const QList<QRect> &candidates, Direction d);

// Moves the focus inside scope; false when there is nowhere to go. With no focused widget in
// scope the first focusable widget takes the focus.
bool move(QWidget *scope, Direction d);

// The focusable, visible, enabled widgets inside scope, in tab order.
QList<QWidget *> focusables(QWidget *scope);

} // namespace FocusNavigation
