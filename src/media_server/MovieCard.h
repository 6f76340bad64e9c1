#pragma once

#include "controls/PictureCard.h"
#include "media_server/Screens.h"
#include "models/Item.h"
#include "models/NetworkFolder.h"

class MediaServerApi;

// What the cards of the movie grids share: a picture card (PictureCard) for an item, named
// after it, with the film symbol as its placeholder.
class MovieCardBase : public PictureCard {
    Q_OBJECT
public:
    MovieCardBase(Item item, Picture picture, QWidget *parent = nullptr);

    // The picture of an item: its primary image at width, else (or first, with preferBackdrop)
    // its backdrop at backWidth, else none.
    static Picture pictureOf(const MediaServerApi &api, const Item &item, bool preferBackdrop, int width,
                             int backWidth);

    const Item &item() const { return m_item; }
    // The mark in the card's top right corner: a tick for a watched title, else for a series
    // the number of its episodes not watched ("" for none).
    static QString markOf(const Item &item);

protected:
    // Draws the mark (markOf) in the top right corner of card.
    void paintMark(QPainter &p, const QRectF &card) const;

private:
    Item m_item;
};

// A title in a library, the favourites or the search: the poster covering the card, the name
// on a dark band across the bottom, cut with an ellipsis when too long.
class MovieCard final : public MovieCardBase {
    Q_OBJECT
public:
    MovieCard(Item item, Picture picture, QWidget *parent = nullptr);
    // A poster card of the source's item: primary image at 600, else backdrop at 800.
    static MovieCard *of(const MediaServerApi &api, const Item &item);
    // What choosing a poster does: a movie opens its detail page, anything else (a series, an
    // episode standing for its series) the series page.
    static void open(const NetworkFolder &source, const Item &item, UserDataChanged changed = {});
    // The name as the band shows it at the card's size.
    QString shownName() const;

protected:
    QSize pictureSize() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont nameFont();
    static QRectF nameBand(const QRectF &card);
};

// A started title in the resume row: a landscape picture, the share watched as a bar (white
// while the card is focused), the name with the season, and the episode number with the
// episode name, "3. Pilot" (for a movie, its year).
class MovieCard2 final : public MovieCardBase {
    Q_OBJECT
public:
    MovieCard2(Item item, Picture picture, QWidget *parent = nullptr);

    // The two lines under the picture.
    static QString firstLine(const Item &item);
    static QString secondLine(const Item &item);

protected:
    QSize pictureSize() const override;
    void paintEvent(QPaintEvent *event) override;
};
