#include "media_server/MovieCard.h"

#include "controls/Navigator.h"
#include "core/MediaServerApi.h"
#include "files/Screens.h"
#include "controls/Icons.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QLinearGradient>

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
    if (id.isEmpty())
        return {};
    using Image = MediaServerApi::Image;
    if (!backdrop.isEmpty() && (preferBackdrop || primary.isEmpty()))
        return {QUrl(api.imageUrl(id, Image::Backdrop, backdrop, backWidth)), api.headers()};
    if (!primary.isEmpty())
        return {QUrl(api.imageUrl(id, Image::Primary, primary, width)), api.headers()};
    return {};
}

MovieCard *MovieCard::of(const MediaServerApi &api, const Item &item)
{
    return new MovieCard(item, pictureOf(api, item, false, 600, 800));
}

void MovieCard::open(const NetworkFolder &source, const Item &item)
{
    if (item.type == QStringLiteral("Movie"))
        Navigator::instance().open<Screen::MovieDetail>(ServerItemChoice{source, item});
    else
        Navigator::instance().open<Screen::SeriesDetail>(ServerItemChoice{source, item});
}

MovieCard::MovieCard(Item item, Picture picture, QWidget *parent)
    : MovieCardBase(std::move(item), std::move(picture), parent)
{
    setObjectName(QStringLiteral("movieCard"));
    setAccessibleName(text());
}

QSize MovieCard::pictureSize() const
{
    const int gap = 2 * units().sp(gapSp);
    return size() - QSize(gap, gap);
}

void MovieCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();
    p.setClipPath(outline());
    drawPicture(p, card);
    // The name on a band across the bottom, fading out at the ends when too long.
    const QFont font = Theme::textFont(units().sp(9));
    const qreal bandH = QFontMetricsF(font).height() * 1.6;
    const QRectF band(card.left(), card.bottom() - bandH, card.width(), bandH);
    p.fillRect(band, QColor(0, 0, 0, 153));
    p.setFont(font);
    const qreal pad = units().spf(4);
    const QRectF textRect = band.adjusted(pad, 0, -pad, 0);
    const qreal textW = QFontMetricsF(font).horizontalAdvance(text());
    if (textW <= textRect.width()) {
        p.setPen(Qt::white);
        p.drawText(textRect, Qt::AlignCenter, text());
    } else {
        QLinearGradient fade(textRect.topLeft(), textRect.topRight());
        fade.setColorAt(0, Qt::white);
        fade.setColorAt(0.85, Qt::white);
        fade.setColorAt(1, Qt::transparent);
        p.setPen(QPen(QBrush(fade), 1));
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    if (highlighted()) {
        p.setClipping(false);
        p.setPen(QPen(Theme::focusBlue, units().spf(2)));
        p.drawPath(outline());
    } else if (hovered()) {
        p.fillPath(outline(), hoverWash());
    }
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
    const QString number = item.indexNumber >= 1 ? QString::number(item.indexNumber) : QString();
    return number + item.year.value_or(QString());
}

QSize MovieCard2::pictureSize() const
{
    const int w = width() - 2 * units().sp(gapSp);
    return {w, qRound(w / 1.5)};
}

void MovieCard2::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    const QRectF card = beginFilledCard(p);
    const QRectF picture(card.left(), card.top(), card.width(), card.width() / 1.5);
    drawPicture(p, picture);
    const qreal barH = qMax<qreal>(2, u.spf(2));
    const QRectF track(card.left(), picture.bottom(), card.width(), barH);
    p.fillRect(track, Theme::grey);
    p.fillRect(QRectF(track.left(), track.top(), track.width() * std::clamp(item().playedFraction, 0.0, 1.0), barH),
               Theme::focusBlue);
    const QFont font = Theme::textFont(u.sp(8));
    p.setFont(font);
    p.setPen(Qt::white);
    const qreal lineH = QFontMetricsF(font).height();
    const qreal pad = u.spf(4);
    const qreal top = track.bottom() + u.spf(2);
    p.drawText(QRectF(card.left() + pad, top, card.width() - 2 * pad, lineH), Qt::AlignCenter, firstLine(item()));
    p.drawText(QRectF(card.left() + pad, top + lineH, card.width() - 2 * pad, lineH), Qt::AlignCenter,
               secondLine(item()));
    if (hovered() && !highlighted())
        p.fillPath(outline(), hoverWash());
}
