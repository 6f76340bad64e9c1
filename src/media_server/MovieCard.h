#pragma once

#include "controls/FocusButton.h"
#include "models/Item.h"
#include "models/NetworkFolder.h"
#include "tool/HttpRequest.h"

#include <QImage>
#include <QUrl>

class MediaServerApi;
class QVariantAnimation;

// What the cards of the movie grids share: the picture fetched through the image cache once
// the card is shown (cancelled when the card goes), the placeholder when there is none or it
// fails, and the focus highlight: the gap around the card shrinks from 10 to 5 units while it
// has the focus, so the focused card grows (120 ms).
class MovieCardBase : public FocusButton {
    Q_OBJECT
public:
    // The picture of a card: an address and the headers to fetch it with (no address: the
    // placeholder).
    struct Picture {
        QUrl url;
        QList<HttpRequest::Header> headers;
    };

    MovieCardBase(Item item, Picture picture, QWidget *parent = nullptr);

    // The picture of an item: its primary image at width, else (or first, with preferBackdrop)
    // its backdrop at backWidth, else none.
    static Picture pictureOf(const MediaServerApi &api, const Item &item, bool preferBackdrop, int width,
                             int backWidth);

    const Item &item() const { return m_item; }
    // Whether the picture is drawn (false: still loading, or the placeholder).
    bool hasPicture() const { return !m_image.isNull(); }
    bool showsPlaceholder() const { return m_placeholder; }
    const QUrl &pictureUrl() const { return m_picture.url; }

    static constexpr int gapSp = 10;
    static constexpr int focusedGapSp = 5;
    static constexpr int growMs = 120;

protected:
    // The card's rectangle inside the cell, after the gap.
    QRectF cardRect() const;
    // The size pictures are decoded at (the picture area of the unfocused card).
    virtual QSize pictureSize() const = 0;
    // Draws the picture, or the placeholder, covering target.
    void drawPicture(QPainter &p, const QRectF &target) const;
    QPainterPath outline() const override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void animateGap(qreal to);

    Item m_item;
    Picture m_picture;
    QImage m_image;
    bool m_placeholder = false;
    bool m_requested = false;
    qreal m_gap = gapSp;
    QVariantAnimation *m_grow = nullptr;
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
