#pragma once

#include "controls/FocusButton.h"
#include "tool/HttpRequest.h"

#include <QImage>
#include <QUrl>

class QVariantAnimation;

// A card of a grid that shows a network picture: the picture fetched through the image cache
// once the card is shown (cancelled when the card goes), the placeholder while there is none,
// while it loads or when it fails, and the focus highlight: the gap around the card shrinks
// from 10 to 5 units while it has the focus, so the focused card grows (120 ms). Subclasses
// paint the card with cardRect(), outline() and drawPicture().
class PictureCard : public FocusButton {
    Q_OBJECT
public:
    // The picture of a card: an address and the headers to fetch it with (no address: the
    // placeholder).
    struct Picture {
        QUrl url;
        QList<HttpRequest::Header> headers;
    };

    explicit PictureCard(Picture picture, QWidget *parent = nullptr);

    // Whether the fetched picture is drawn (false: still loading, or the placeholder).
    bool hasPicture() const { return !m_image.isNull(); }
    bool showsPlaceholder() const { return m_placeholder; }
    const QUrl &pictureUrl() const { return m_picture.url; }

    // The symbol of the placeholder drawn when there is no picture.
    void setPlaceholderGlyph(QChar glyph) { m_glyph = glyph; }
    // An image drawn in place of the placeholder (a picture the program ships).
    void setFallback(const QImage &image) { m_fallback = image; }

    static constexpr int gapSp = 10;
    static constexpr int focusedGapSp = 5;
    static constexpr int growMs = 120;

protected:
    // The card's rectangle inside the cell, after the gap.
    QRectF cardRect() const;
    // The size pictures are decoded at (the picture area of the unfocused card).
    virtual QSize pictureSize() const = 0;
    // Starts painting a card that is filled: smooth drawing, the outline filled (blue while
    // highlighted) and clipped to. Returns cardRect().
    QRectF beginFilledCard(QPainter &p) const;
    // Draws the picture, the fallback or the placeholder, covering target.
    void drawPicture(QPainter &p, const QRectF &target) const;
    QPainterPath outline() const override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void animateGap(qreal to);
    static void drawCovering(QPainter &p, const QRectF &target, const QImage &image);

    Picture m_picture;
    QImage m_image;
    QImage m_fallback;
    QChar m_glyph;
    bool m_placeholder = false;
    bool m_requested = false;
    qreal m_gap = gapSp;
    QVariantAnimation *m_grow = nullptr;
};
