#pragma once

#include "controls/PictureCard.h"
#include "models/Item.h"

// What the cards of the movie grids share: a picture card (PictureCard) for an item, named
// after it, with the film symbol as its placeholder.
class MovieCardBase : public PictureCard {
    Q_OBJECT
public:
    MovieCardBase(Item item, Picture picture, QWidget *parent = nullptr);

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
