/*
 * Asks the image cache for its picture on the first show, unless the card has no address, and
 * paints the picture, a fallback image, or a glyph on the tile colour, all clipped to a rounded
 * card. Focus animates the gap between the cell and the card. cardRect and outline read that gap
 * on every paint, so the card grows while focused.
 */
#include "controls/PictureCard.h"

#include "controls/ImageCache.h"
#include "controls/Theme.h"
#include "tool/Units.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

PictureCard::PictureCard(Picture picture, QWidget *parent)
    : FocusButton(parent)
    , m_picture(std::move(picture))
{
    m_placeholder = m_picture.url.isEmpty();
}

QRectF PictureCard::cardRect() const
{
    const qreal gap = units().spf(m_gap);
    return QRectF(rect()).adjusted(gap, gap, -gap, -gap);
}

QPainterPath PictureCard::outline() const
{
    QPainterPath path;
    const qreal r = units().spf(6);
    path.addRoundedRect(cardRect(), r, r);
    return path;
}

void PictureCard::showEvent(QShowEvent *event)
{
    FocusButton::showEvent(event);
    // One request per card at most; a card without an address never requests.
    if (m_requested || m_placeholder)
        return;
    m_requested = true;
    // The card is the context of the request, and a null image turns the card back into the
    // placeholder.
    ImageCache::instance().load(m_picture.url, m_picture.headers, pictureSize(), this, [this](const QImage &image) {
        m_image = image;
        m_placeholder = image.isNull();
        update();
    });
}

void PictureCard::focusInEvent(QFocusEvent *event)
{
    FocusButton::focusInEvent(event);
    animateGap(focusedGapSp);
}

void PictureCard::focusOutEvent(QFocusEvent *event)
{
    FocusButton::focusOutEvent(event);
    animateGap(gapSp);
}

void PictureCard::animateGap(qreal to)
{
    if (!m_grow) {
        m_grow = new QVariantAnimation(this);
        m_grow->setDuration(growMs);
        connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_gap = v.toReal();
            update();
        });
    }
    m_grow->stop();
    // Starting from the current gap lets a focus change in mid-animation reverse smoothly, without
    // a jump.
    m_grow->setStartValue(m_gap);
    m_grow->setEndValue(to);
    m_grow->start();
}

void PictureCard::drawCovering(QPainter &p, const QRectF &target, const QImage &image)
{
    // Cover the target, cutting what overhangs evenly on both sides.
    const QSizeF scaled = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    // Example: a 400×200 image into a 100×100 target scales to 200×100, so sx = sy = 2 and the
    // source is x 100, y 0, 200×200: the central square.
    const qreal sx = image.width() / scaled.width();
    const qreal sy = image.height() / scaled.height();
    const QRectF source((scaled.width() - target.width()) / 2 * sx, (scaled.height() - target.height()) / 2 * sy,
                        target.width() * sx, target.height() * sy);
    p.drawImage(target, image, source);
}

QRectF PictureCard::beginFilledCard(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillPath(outline(), highlighted() ? Theme::focusBlue : Theme::tileBackground);
    p.setClipPath(outline());
    return cardRect();
}

void PictureCard::drawPicture(QPainter &p, const QRectF &target) const
{
    if (!m_image.isNull()) {
        drawCovering(p, target, m_image);
        return;
    }
    if (!m_fallback.isNull()) {
        drawCovering(p, target, m_fallback);
        return;
    }
    p.fillRect(target, Theme::tileBackground);
    if (m_placeholder && !m_glyph.isNull()) {
        p.setPen(QColor(255, 255, 255, 90));
        // The glyph's size is a third of the target's shorter side, never below 1.
        p.setFont(Theme::iconFont(qMax(1, int(qMin(target.width(), target.height()) / 3))));
        p.drawText(target, Qt::AlignCenter, QString(m_glyph));
    }
}
