#pragma once

#include "controls/PictureCard.h"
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

private:
    Item m_item;
};

// A title in a library or the favourites: the poster covering the card, the name on a dark
// band across the bottom.
class MovieCard final : public MovieCardBase {
    Q_OBJECT
public:
    MovieCard(Item item, Picture picture, QWidget *parent = nullptr);
    // A poster card of the source's item: primary image at 600, else backdrop at 800.
    static MovieCard *of(const MediaServerApi &api, const Item &item);
    // What choosing a poster does: a movie opens its detail page, anything else (a series, an
    // episode standing for its series) the series page.
    static void open(const NetworkFolder &source, const Item &item);

protected:
    QSize pictureSize() const override;
    void paintEvent(QPaintEvent *event) override;
};

// A started title in the resume row: a landscape picture, the share watched as a bar, the
// name with the season, and the episode number run together with the episode name (for a
// movie, its year).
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
