/*
 * Draws the time line of an archived programme and turns a click on its Live badge into
 * liveRequested. setProgramme stores the programme's start and stop in epoch seconds and puts the
 * position back to zero. setPosition keeps the position as seconds into the programme, clamped to
 * its length. paintEvent derives all of its geometry from units() and the widget's width. liveRect
 * is shared by the painting and the hit test, so the badge is always clicked where it is drawn.
 */
#include "atv/ArchiveBar.h"

#include "controls/Theme.h"
#include "tool/Units.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Zero-pads each part to two digits; for example, 3725 gives 01:02:05, and a negative value shows
// as 00:00:00.
QString duration(qint64 secs)
{
    secs = std::max<qint64>(0, secs);
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ArchiveBar::ArchiveBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("archiveBar"));
}

void ArchiveBar::setProgramme(const QString &title, qint64 start, qint64 stop)
{
    m_title = title;
    m_start = start;
    // Keeps the length at least one second; for example, start 1000 and stop 900 give a stop of
    // 1001.
    m_stop = std::max(stop, start + 1);
    m_position = 0;
    update();
}

void ArchiveBar::setPosition(qint64 seconds)
{
    // Clamps the position to the range from 0 to the length and skips the repaint when nothing
    // changed.
    seconds = std::clamp<qint64>(seconds, 0, m_stop - m_start);
    if (seconds == m_position)
        return;
    m_position = seconds;
    update();
}

QString ArchiveBar::timeText() const
{
    return duration(m_position) + QStringLiteral(" / ") + duration(m_stop - m_start);
}

QRect ArchiveBar::liveRect() const
{
    const auto &u = units();
    // Sits 60 width units from the right edge and is 52 wide, leaving an 8-unit margin.
    return QRect(width() - u.w(60), u.sp(6), u.w(52), u.sp(18));
}

void ArchiveBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the release point is tested; where the press began does not matter.
    if (liveRect().contains(event->position().toPoint()))
        emit liveRequested();
}

void ArchiveBar::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect(), u.sp(8), u.sp(8));
    painter.fillPath(box, QColor(0xCC202020));

    const int pad = u.w(8);
    painter.setPen(Qt::white);
    painter.setFont(Theme::textFont(u.sp(12), true));
    // Stops the title one pad short of the badge, and elides it on the right when it is too long.
    const QRect titleRect(pad, u.sp(6), liveRect().left() - 2 * pad, u.sp(18));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, titleRect.width()));

    QPainterPath live;
    live.addRoundedRect(liveRect(), u.sp(9), u.sp(9));
    painter.fillPath(live, Theme::red);
    painter.setFont(Theme::textFont(u.sp(10), true));
    painter.drawText(liveRect(), Qt::AlignCenter, tr("Live"));

    // The programme's own time line, from its start to its end.
    painter.setFont(Theme::textFont(u.sp(9)));
    const int lineY = u.sp(32);
    const QString from = QDateTime::fromSecsSinceEpoch(m_start).toString(QStringLiteral("HH:mm"));
    const QString to = QDateTime::fromSecsSinceEpoch(m_stop).toString(QStringLiteral("HH:mm"));
    const int label = u.w(34);
    painter.drawText(QRect(pad, lineY - u.sp(7), label, u.sp(14)), Qt::AlignLeft | Qt::AlignVCenter, from);
    painter.drawText(QRect(width() - pad - label, lineY - u.sp(7), label, u.sp(14)), Qt::AlignRight | Qt::AlignVCenter, to);
    // The track fills the space between the start and end labels.
    const QRect track(pad + label, lineY - u.sp(2), width() - 2 * (pad + label), u.sp(4));
    painter.fillRect(track, QColor(0x66FFFFFF));
    // The product is taken in qint64 before the division. For example, a 400 px track at 900 s of
    // 3600 s fills 100 px. max guards the zero length of a bar that has never been given a
    // programme.
    const int done = int(track.width() * m_position / std::max<qint64>(1, m_stop - m_start));
    painter.fillRect(QRect(track.left(), track.top(), done, track.height()), Theme::red);
    painter.setPen(QColor(0xFFDDDDDD));
    // Shows the elapsed and total time centred below the track.
    painter.drawText(QRect(pad, lineY + u.sp(6), width() - 2 * pad, u.sp(14)), Qt::AlignCenter, timeText());
}
