/*
 * Keeps a focus row and moment inside the grid and finds the programme under them by binary search
 * over the row's start-sorted list, which the callback supplies one row at a time. Left and Right
 * move the moment to a neighbouring programme's start, while Up and Down only change the row.
 */
#include "core/GuideGrid.h"

#include <algorithm>

// A negative row count becomes 0, and an end before the start becomes the start; the focus opens
// at the grid's start.
GuideGrid::GuideGrid(int rows, qint64 from, qint64 to, Programmes programmes)
    : m_rows(std::max(0, rows))
    , m_from(from)
    , m_to(std::max(from, to))
    , m_programmes(std::move(programmes))
    , m_moment(from)
{
}

void GuideGrid::focus(int row, qint64 moment)
{
    // With no rows the upper bound is 0, so the clamp never gets an empty range.
    m_row = std::clamp(row, 0, std::max(0, m_rows - 1));
    m_moment = std::clamp(moment, m_from, m_to);
}

const GuideProgramme *GuideGrid::programmeAt(int row, qint64 moment) const
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    const std::vector<GuideProgramme> &list = m_programmes(row);
    // upper_bound finds the first programme starting after the moment, so its predecessor is the
    // last one starting at or before it, which counts only if it stops after the moment. With
    // [10,20) and [20,30), moment 20 gives [20,30) and moment 30 gives nullptr.
    const auto after = std::upper_bound(list.begin(), list.end(), moment,
                                        [](qint64 t, const GuideProgramme &p) { return t < p.start; });
    if (after == list.begin())
        return nullptr;
    const GuideProgramme &p = *std::prev(after);
    return p.stop > moment ? &p : nullptr;
}

const GuideProgramme *GuideGrid::focused() const
{
    return programmeAt(m_row, m_moment);
}

bool GuideGrid::up()
{
    return moveRows(-1);
}

bool GuideGrid::down()
{
    return moveRows(1);
}

bool GuideGrid::moveRows(int count)
{
    const int row = std::clamp(m_row + count, 0, std::max(0, m_rows - 1));
    if (row == m_row)
        return false;
    m_row = row;
    return true;
}

bool GuideGrid::left()
{
    if (m_rows == 0)
        return false;
    const std::vector<GuideProgramme> &list = m_programmes(m_row);
    const GuideProgramme *current = focused();
    // With no programme under the focus, the search starts from the moment itself.
    const qint64 before = current ? current->start : m_moment;
    // The last programme that starts before the focused one and still runs inside the grid.
    const auto it = std::lower_bound(list.begin(), list.end(), before,
                                     [](const GuideProgramme &p, qint64 t) { return p.start < t; });
    if (it == list.begin() || before <= m_from)
        return false;
    const GuideProgramme &previous = *std::prev(it);
    if (previous.stop <= m_from)
        return false;
    // A programme that began before the grid is focused at the grid's start: [90,110) with from
    // 100 gives moment 100.
    m_moment = std::max(previous.start, m_from);
    return true;
}

bool GuideGrid::right()
{
    if (m_rows == 0)
        return false;
    const std::vector<GuideProgramme> &list = m_programmes(m_row);
    const GuideProgramme *current = focused();
    const qint64 after = current ? current->start : m_moment;
    const auto it = std::upper_bound(list.begin(), list.end(), after,
                                     [](qint64 t, const GuideProgramme &p) { return t < p.start; });
    // A programme that starts at or after the grid's end cannot be reached.
    if (it == list.end() || it->start >= m_to)
        return false;
    m_moment = it->start;
    return true;
}
