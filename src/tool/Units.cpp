/*
 * Keeps one process-wide window size and the design size derived from it, and emits changed() only
 * when either of them differs.
 */
#include "tool/Units.h"

#include <cmath>

Units &Units::instance()
{
    static Units *u = new Units;
    return *u;
}

Units::Units() = default;

QSizeF Units::designSizeFor(qreal width, qreal height)
{
    const qreal ratio = height / width;
    // Example: 1280 x 720 gives a ratio of 0.5625, so 640 x 360; 1920 x 800 gives 0.4167, so 720 x
    // 300.
    if (std::isnan(ratio) || std::isinf(ratio) || ratio >= 0.5625 || width <= 0 || height <= 0)
        return {640, 360};
    return {width / height * 300, 300};
}

void Units::setWindowSize(qreal width, qreal height)
{
    const QSizeF window(width, height);
    const QSizeF design = designSizeFor(width, height);
    if (window == m_window && design == m_design)
        return;
    m_window = window;
    m_design = design;
    emit changed();
}
