/*
 * Draws a square music cover card with the track name and, under it, a dimmer artist line. A cover
 * that ships with the program is set as the fallback image.
 */
#include "media_server/MusicCard.h"

#include "controls/Icons.h"
#include "controls/Theme.h"
#include "core/MusicSamples.h"
#include "tool/Units.h"

#include <QPainter>

MusicCard::MusicCard(const QString &coverUrl, const QString &name, const QString &artist, QWidget *parent)
    : PictureCard({QUrl(coverUrl), {}}, parent)
    , m_artist(artist)
{
    setObjectName(QStringLiteral("musicCard"));
    setText(name);
    setAccessibleName(name + QStringLiteral(", ") + artist);
    setPlaceholderGlyph(Icons::musicVideo);
    const QString bundled = MusicSamples::bundledCover(coverUrl);
    if (!bundled.isEmpty())
        setFallback(QImage(bundled));
}

QSize MusicCard::pictureSize() const
{
    // Square picture, the card width less one gap on each side: a 100 px card with a 4 px gap
    // gives 92 x 92.
    const int w = width() - 2 * units().sp(gapSp);
    return {w, w};
}

void MusicCard::paintEvent(QPaintEvent *)
{
    const auto &u = units();
    QPainter p(this);
    const QRectF card = beginFilledCard(p);
    const QFont nameFont = Theme::textFont(u.sp(9));
    const QFont artistFont = Theme::textFont(u.sp(7));
    const qreal nameH = QFontMetricsF(nameFont).height();
    const qreal artistH = QFontMetricsF(artistFont).height();
    const qreal pad = u.spf(4);
    // The cover takes what the two lines leave, up to a square.
    const qreal coverH = std::max<qreal>(0, std::min(card.width(), card.height() - nameH - artistH - 2 * pad));
    drawPicture(p, QRectF(card.left(), card.top(), card.width(), coverH));
    // The name starts half a pad below the cover, and the artist line sits directly beneath it.
    const QRectF textArea(card.left() + pad, card.top() + coverH + pad / 2, card.width() - 2 * pad, nameH);
    p.setPen(Qt::white);
    p.setFont(nameFont);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont).elidedText(text(), Qt::ElideRight, textArea.width()));
    p.setPen(QColor(255, 255, 255, 180));
    p.setFont(artistFont);
    const QRectF artistArea(textArea.left(), textArea.bottom(), textArea.width(), artistH);
    p.drawText(artistArea, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(artistFont).elidedText(m_artist, Qt::ElideRight, artistArea.width()));
    if (hovered())
        p.fillPath(outline(), hoverWash());
}
