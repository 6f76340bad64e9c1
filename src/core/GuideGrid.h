#pragma once

#include "core/XmltvGuide.h"

#include <functional>
#include <vector>

// Where the focus of the guide grid stands and how the arrow keys move it: a row (a channel)
// and a moment. The focused programme is the row's programme on at that moment; Left and Right
// go to the programme before or after it, Up and Down keep the moment, so the focus runs down a
// column of time. Programmes are asked for one row at a time, so moving costs the same over
// any number of channels. Plain logic, UI thread.
class GuideGrid final {
public:
    // A row's programmes, by start (empty: the row has no guide).
    using Programmes = std::function<const std::vector<GuideProgramme> &(int row)>;

    // rows channels; the grid spans from to to (seconds since the epoch).
    GuideGrid(int rows, qint64 from, qint64 to, Programmes programmes);

    int rows() const { return m_rows; }
    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }
    int row() const { return m_row; }
    qint64 moment() const { return m_moment; }

    // Places the focus (clamped to the grid).
    void focus(int row, qint64 moment);
    // Each returns whether the focus moved; none wraps.
    bool up();
    bool down();
    bool left();
    bool right();
    // Moves by count rows at once (a page), stopping at the ends.
    bool moveRows(int count);

    // The programme under the focus; nullptr where the row has none ("No information").
    const GuideProgramme *focused() const;
    // The programme of a row on at a moment, or nullptr.
    const GuideProgramme *programmeAt(int row, qint64 moment) const;

private:
    int m_rows;
    qint64 m_from;
    qint64 m_to;
    Programmes m_programmes;
    int m_row = 0;
    qint64 m_moment = 0;
};
