/*
 * Implements a box that ignores the mouse and takes no focus. It paints a translucent black
 * background, an optional scaled picture framed at a 2-pixel inset, and a centred time line two
 * text heights tall under it. Every setter repaints. sizeFor() gives the size that keeps the
 * picture's aspect in paintEvent's picture rectangle.
 */
#include "player/SeekPreview.h"

#include "controls/Theme.h"

#include <QPainter>

SeekPreview::SeekPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("seekPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SeekPreview::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void SeekPreview::setTime(const QString &time)
{
    m_time = time;
    update();
}

void SeekPreview::setTextPixelSize(int px)
{
    m_textPx = px;
    update();
}

QSize SeekPreview::sizeFor(int pictureWidth) const
{
    const int textH = m_textPx * 2;
    // Without an image the box is six text sizes wide and two tall, for example 72 by 24 at 12 px.
    if (m_image.isNull())
        return {m_textPx * 6, textH};
    // The picture height follows the image's aspect: a 320x180 image at pictureWidth 160 gives 90,
    // so the box is 164 by 90 + 2*textPx + 4, which leaves the 2-pixel margin on each side.
    const int h = m_image.width() > 0 ? pictureWidth * m_image.height() / m_image.width() : 0;
    return {pictureWidth + 4, h + textH + 4};
}

void SeekPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), QColor(0, 0, 0, 190));
    const int textH = m_textPx * 2;
    if (!m_image.isNull()) {
        const QRect picture(2, 2, width() - 4, height() - textH - 4);
        p.drawImage(picture, m_image);
        p.setPen(QPen(Theme::shade50, 2));
        p.drawRect(picture.adjusted(-1, -1, 0, 0));
    }
    p.setPen(Qt::white);
    p.setFont(Theme::textFont(m_textPx));
    p.drawText(QRect(0, height() - textH, width(), textH), Qt::AlignCenter, m_time);
}
