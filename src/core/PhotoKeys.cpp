/*
 * Steps the photo index one back or forward per key and stays put at either end; media previous
 * and next count as Left and Right.
 */
#include "core/PhotoKeys.h"

#include <Qt>

namespace PhotoKeys {

int target(int key, int index, int count)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_MediaPrevious:
        return index > 0 ? index - 1 : index;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_MediaNext:
        return index < count - 1 ? index + 1 : index;
    default:
        return index;
    }
}

} // namespace PhotoKeys
