/*
 * Renders subtitle text into a cached image and draws it centred near the bottom of an area.
 * paint() builds a key from the pixel size, wrap width, pixel ratio and trimmed text, and calls
 * render() only when that key differs from the stored one. setStyle() clears the key, so a new
 * style forces a new render. render() stamps the text four times at diagonal offsets in black,
 * blurs that alpha with blurred(), scales it to the shadow opacity and draws the white text on
 * top.
 */
#include "player/SubtitlePainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int shadowAlpha = 222;   // 87 % of 255

// A 3x3 Gaussian over the alpha channel: the shadows' blur of 1.
QImage blurred(const QImage &src)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const int w = src.width();
    const int h = src.height();
    static const int kernel[3] = {1, 2, 1};
    // The loops skip the one-pixel border, which stays transparent. The kernel weights sum to 16,
    // so the centre counts 4/16 and each corner 1/16. An image under 3 pixels in either direction
    // comes out fully transparent.
    for (int y = 1; y < h - 1; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 1; x < w - 1; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y + dy));
                for (int dx = -1; dx <= 1; ++dx)
                    sum += qAlpha(row[x + dx]) * kernel[dx + 1] * kernel[dy + 1];
            }
            // Only alpha survives: black with the averaged alpha, which is a valid premultiplied
            // pixel.
            dst[x] = qRgba(0, 0, 0, sum / 16);
        }
    }
    return out;
}

} // namespace

bool SubtitlePainter::setStyle(int pixelSize, int bottomMarginPx)
{
    if (pixelSize == m_pixelSize && bottomMarginPx == m_bottomMargin)
        return false;
    // The clamps keep the text at least 1 px and the margin non-negative; the clamped values are
    // the ones stored.
    m_pixelSize = qMax(1, pixelSize);
    m_bottomMargin = qMax(0, bottomMarginPx);
    // Clearing the key makes the next paint render again, even for the same text.
    m_key.clear();
    return true;
}

void SubtitlePainter::paint(QPainter &painter, const QString &text, const QSize &area, qreal dpr, const QFont &font)
{
    const QString shown = text.trimmed();
    if (shown.isEmpty())
        return;
    // Text wraps within the area less one pixel size on each side: 1920 wide at 26 px wraps at
    // 1868.
    const int maxWidth = qMax(1, area.width() - 2 * m_pixelSize);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(m_pixelSize).arg(maxWidth).arg(dpr).arg(shown);
    if (key != m_key) {
        m_image = render(shown, maxWidth, dpr, font);
        m_key = key;
    }
    const QSizeF size = m_image.deviceIndependentSize();
    // The image has one pixel of shadow room around the text.
    const QPointF topLeft((area.width() - size.width()) / 2.0, area.height() - m_bottomMargin - size.height() + 2);
    painter.drawImage(topLeft, m_image);
}

QImage SubtitlePainter::render(const QString &text, int maxWidth, qreal dpr, const QFont &baseFont) const
{
    QFont font = baseFont;
    font.setPixelSize(m_pixelSize);
    const QFontMetrics metrics(font);
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
    // A height of 100000 leaves the vertical room unbounded, so only the width limits the wrapped
    // bounds.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, maxWidth, 100000), flags, text);
    // Three pixels of padding on each side hold the 1-pixel offsets and the blur's spread.
    const int pad = 3;
    const QSize logical(bounds.width() + 2 * pad, bounds.height() + 2 * pad);
    const QRect textRect(pad, pad, bounds.width(), bounds.height());

    // The shadow is sized in device pixels, so a logical 200x40 at dpr 2 is 400x80 and blurred()
    // works per device pixel.
    QImage shadow(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setFont(font);
        p.setPen(QColor(0, 0, 0, 255));
        for (const QPoint offset : {QPoint(1, 1), QPoint(-1, -1), QPoint(-1, 1), QPoint(1, -1)})
            p.drawText(textRect.translated(offset), flags, text);
    }
    // blurred() returns a new image without the source's pixel ratio; the ratio is set again so
    // painting uses logical coordinates.
    QImage image = blurred(shadow);
    image.setDevicePixelRatio(dpr);
    {
        QPainter p(&image);
        // The four shadows overlap into one soft outline at 87 % opacity.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // DestinationIn scales each pixel's alpha by 222/255, so a fully opaque shadow pixel ends
        // at alpha 222.
        p.fillRect(QRect(QPoint(0, 0), logical), QColor(0, 0, 0, shadowAlpha));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(textRect, flags, text);
    }
    return image;
}
