#pragma once

#include "core/GuideGrid.h"
#include "models/ChannelList.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

// The full-screen guide over the live player: channels down (number and name), time across
// from two hours back to the end of the guide's window, a line at now, and a cell per
// programme as wide as it lasts; the focused programme's title, time and description above the
// grid. Only the rows and cells in view are drawn, so it opens at once over thousands of
// channels. Select plays the programme on now, a past one from the archive when the channel has
// it, and shows the details of a future one; Back (Escape) closes it. Shown as a full-window
// overlay.
class GuideView final : public QWidget {
    Q_OBJECT
public:
    // One row: a channel and where it stands in the list.
    struct Row {
        Channel channel;
        int menuIndex = 0;
        int channelIndex = 0;
        QString number;
    };
    struct Sources {
        // The programmes of a channel, by start.
        std::function<const std::vector<GuideProgramme> &(const Channel &)> programmes;
        // Whether a past programme (or the one on now) can be played from the channel's archive.
        std::function<bool(const Channel &, const GuideProgramme &)> hasArchive;
        // Plays a row's channel live.
        std::function<void(int menuIndex, int channelIndex)> playLive;
        // Plays a programme of a row's channel from the archive.
        std::function<void(int menuIndex, int channelIndex, const GuideProgramme &)> playArchive;
    };

    // from, to: the grid's span; now: the moment of the line (seconds since the epoch).
    GuideView(QList<Row> rows, int currentRow, qint64 from, qint64 to, qint64 now, Sources sources,
              QWidget *parent = nullptr);

    // Shows the guide above the current screen.
    static GuideView *show(QList<Row> rows, int currentRow, qint64 from, qint64 to, qint64 now, Sources sources);

    const GuideGrid &grid() const { return m_grid; }
    const Row &rowAt(int index) const { return m_rows.at(index); }
    // The first row in view, and how many rows are in view.
    int topRow() const { return m_top; }
    int visibleRows() const;
    // The start of the time in view.
    qint64 viewFrom() const { return m_viewFrom; }
    // The texts above the grid, as shown.
    QString infoTitle() const;
    QString infoTime() const;
    // How many rows the last paint drew (only those in view).
    int paintedRows() const { return m_paintedRows; }

    static constexpr qint64 pastSpan = 2 * 3600;
    // The time across the width of the grid.
    static constexpr qint64 viewSpan = 2 * 3600 + 1800;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void select();
    void close();
    void follow();
    QRect gridRect() const;
    int rowHeight() const;
    int nameWidth() const;
    int xOf(qint64 t, const QRect &grid) const;

    QList<Row> m_rows;
    Sources m_sources;
    GuideGrid m_grid;
    qint64 m_now;
    qint64 m_viewFrom;
    int m_top = 0;
    int m_paintedRows = 0;
};
