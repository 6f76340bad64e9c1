/*
 * Cards for media server items. MovieCardBase holds the item, picks its picture address and paints
 * a badge, the watched tick or the unplayed count. MovieCard is a poster with the name on a band
 * at its bottom; MovieCard2 is a wide card with a progress track and two text lines under the
 * picture. MovieCard::of builds a poster card from an item, and open sends an item to the movie or
 * the series detail screen. Drawing the picture itself and the card's outline are inherited from
 * PictureCard.
 */
#include "media_server/MovieCard.h"

#include "controls/Navigator.h"
#include "core/MediaServerApi.h"
#include "media_server/Screens.h"
#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <algorithm>
#include <QPainter>
#include <QPainterPath>

MovieCardBase::MovieCardBase(Item item, Picture picture, QWidget *parent)
    : PictureCard(std::move(picture), parent)
    , m_item(std::move(item))
{
    setText(m_item.name.value_or(QString()));
    setPlaceholderGlyph(Icons::movie);
}

MovieCardBase::Picture MovieCardBase::pictureOf(const MediaServerApi &api, const Item &item, bool preferBackdrop,
                                                int width, int backWidth)
{
    const QString id = item.id.value_or(QString());
    const QString primary = item.image.value_or(QString());
    const QString backdrop = item.backImage.value_or(QString());
    // Without an id no image address can be built, so the card gets an empty Picture and shows the
    // placeholder glyph.
    if (id.isEmpty())
        return {};
    using Image = MediaServerApi::Image;
    // The backdrop wins when asked for or when there is no primary image: with both and
    // preferBackdrop false the primary is used at width; with only a backdrop it is used at
    // backWidth.
    if (!backdrop.isEmpty() && (preferBackdrop || primary.isEmpty()))
        return {QUrl(api.imageUrl(id, Image::Backdrop, backdrop, backWidth)), api.headers()};
    if (!primary.isEmpty())
        return {QUrl(api.imageUrl(id, Image::Primary, primary, width)), api.headers()};
    return {};
}

QString MovieCardBase::markOf(const Item &item)
{
    // A played item shows the tick, whatever its unplayed count.
    if (item.played)
        return QString(Icons::check);
    if (item.type == QStringLiteral("Series") && item.unplayedCount > 0)
        return item.unplayedCount > 99 ? QStringLiteral("99+") : QString::number(item.unplayedCount);
    return {};
}

void MovieCardBase::paintMark(QPainter &p, const QRectF &card) const
{
    const QString mark = markOf(m_item);
    if (mark.isEmpty())
        return;
    const qreal size = units().spf(16);
    const bool tick = m_item.played;
    const QFont font = tick ? Theme::iconFont(units().sp(12)) : Theme::textFont(units().sp(8), true);
    // The tick badge is a 16-unit square with round ends; a count badge is at least that wide and
    // grows with its text plus 8 units.
    const qreal width = tick ? size : std::max(size, QFontMetricsF(font).horizontalAdvance(mark) + units().spf(8));
    const qreal inset = units().spf(4);
    // The badge sits in the card's top-right corner, 4 units in from both edges.
    const QRectF badge(card.right() - inset - width, card.top() + inset, width, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tick ? QColor(0, 0, 0, 170) : Theme::focusBlue);
    // A radius of half the height makes each end a half circle.
    p.drawRoundedRect(badge, size / 2, size / 2);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(badge, Qt::AlignCenter, mark);
    p.restore();
}

MovieCard *MovieCard::of(const MediaServerApi &api, const Item &item)
{
    // A poster prefers the primary image, asked for 600 wide, or a backdrop 800 wide.
    return new MovieCard(item, pictureOf(api, item, false, 600, 800));
}

void MovieCard::open(const NetworkFolder &source, const Item &item, UserDataChanged changed)
{
    // Every type other than "Movie" opens the series detail screen.
    if (item.type == QStringLiteral("Movie"))
        Navigator::instance().open<Screen::MovieDetail>(ServerItemChoice{source, item, std::move(changed)});
    else
        Navigator::instance().open<Screen::SeriesDetail>(ServerItemChoice{source, item, std::move(changed)});
}

MovieCard::MovieCard(Item item, Picture picture, QWidget *parent)
    : MovieCardBase(std::move(item), std::move(picture), parent)
{
    setObjectName(QStringLiteral("movieCard"));
    const Item &i = this->item();
    if (i.played)
        setAccessibleName(tr("%1, watched").arg(text()));
    else if (!markOf(i).isEmpty())
        setAccessibleName(tr("%1, %n unwatched", nullptr, i.unplayedCount).arg(text()));
    else
        setAccessibleName(text());
}

QSize MovieCard::pictureSize() const
{
    // The gap is taken off both sides in each direction.
    const int gap = 2 * units().sp(gapSp);
    return size() - QSize(gap, gap);
}

void MovieCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();
    // The clip keeps the picture and the band inside the rounded outline; it is switched off
    // before the focus ring so the pen is not cut.
    p.setClipPath(outline());
    drawPicture(p, card);
    // The name on a band across the bottom, cut with an ellipsis when too long.
    const QRectF band = nameBand(card);
    p.fillRect(band, QColor(0, 0, 0, 153));
    p.setFont(nameFont());
    p.setPen(Qt::white);
    p.drawText(band.adjusted(units().spf(4), 0, -units().spf(4), 0), Qt::AlignCenter, shownName());
    paintMark(p, card);
    if (highlighted()) {
        p.setClipping(false);
        p.setPen(QPen(Theme::focusBlue, units().spf(2)));
        p.drawPath(outline());
    } else if (hovered()) {
        p.fillPath(outline(), hoverWash());
    }
}

QFont MovieCard::nameFont()
{
    return Theme::textFont(units().sp(9));
}

QRectF MovieCard::nameBand(const QRectF &card)
{
    // The band is 1.6 times the name font's height.
    const qreal bandH = QFontMetricsF(nameFont()).height() * 1.6;
    return {card.left(), card.bottom() - bandH, card.width(), bandH};
}

QString MovieCard::shownName() const
{
    const QRectF band = nameBand(cardRect());
    // The eliding width leaves the same 4-unit insets that paintEvent draws the name inside.
    const qreal width = band.width() - 2 * units().spf(4);
    return QFontMetricsF(nameFont()).elidedText(text(), Qt::ElideRight, width);
}

MovieCard2::MovieCard2(Item item, Picture picture, QWidget *parent)
    : MovieCardBase(std::move(item), std::move(picture), parent)
{
    setObjectName(QStringLiteral("resumeCard"));
    setAccessibleName(firstLine(this->item()) + QStringLiteral(", ") + secondLine(this->item()));
}

QString MovieCard2::firstLine(const Item &item)
{
    return item.name.value_or(QString()) + QLatin1Char(' ') + item.seasonName.value_or(QString());
}

QString MovieCard2::secondLine(const Item &item)
{
    const QString rest = item.year.value_or(QString());
    // An indexNumber below 1 means no number, so the line is just the year text.
    if (item.indexNumber < 1)
        return rest;
    // The episode's number, then its name ("6. Six"), so that a name that starts with a
    // number does not run into it.
    const QString number = QString::number(item.indexNumber);
    // indexNumber 6 with the text "Six" gives "6. Six"; with empty text just "6".
    return rest.isEmpty() ? number : number + QStringLiteral(". ") + rest;
}

QSize MovieCard2::pictureSize() const
{
    const int w = width() - 2 * units().sp(gapSp);
    // The picture is 1.5 times as wide as it is high: 300 wide gives 200 high.
    return {w, qRound(w / 1.5)};
}

void MovieCard2::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    const QRectF card = beginFilledCard(p);
    const QRectF picture(card.left(), card.top(), card.width(), card.width() / 1.5);
    drawPicture(p, picture);
    // The track stays at least 2 pixels high at small scales.
    const qreal barH = qMax<qreal>(2, u.spf(2));
    const QRectF track(card.left(), picture.bottom(), card.width(), barH);
    p.fillRect(track, Theme::grey);
    // Blue on the card, white on the focused card, which is blue itself.
    p.fillRect(QRectF(track.left(), track.top(), track.width() * std::clamp(item().playedFraction, 0.0, 1.0), barH),
               highlighted() ? QColor(Qt::white) : Theme::focusBlue);
    const QFont font = Theme::textFont(u.sp(8));
    p.setFont(font);
    p.setPen(Qt::white);
    const qreal lineH = QFontMetricsF(font).height();
    const qreal pad = u.spf(4);
    const qreal top = track.bottom() + u.spf(2);
    p.drawText(QRectF(card.left() + pad, top, card.width() - 2 * pad, lineH), Qt::AlignCenter, firstLine(item()));
    p.drawText(QRectF(card.left() + pad, top + lineH, card.width() - 2 * pad, lineH), Qt::AlignCenter,
               secondLine(item()));
    // The hover wash is only added when the card is not highlighted.
    if (hovered() && !highlighted())
        p.fillPath(outline(), hoverWash());
}
