#pragma once

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

// Draws the subtitle of the moment over a picture: white, centred, a given distance above the
// bottom edge, outlined by four soft black shadows at 87 % opacity. The rendered text is kept
// until the text, its size, the width or the pixel ratio changes. No widget of its own.
class SubtitlePainter final {
public:
    // Text size and distance from the bottom edge, in pixels. False when nothing changed.
    bool setStyle(int pixelSize, int bottomMarginPx);
    int pixelSize() const { return m_pixelSize; }
    int bottomMargin() const { return m_bottomMargin; }

    // Paints text (nothing when it is blank) over an area of the given logical size.
    void paint(QPainter &painter, const QString &text, const QSize &area, qreal dpr, const QFont &font);

private:
    QImage render(const QString &text, int maxWidth, qreal dpr, const QFont &font) const;

    int m_pixelSize = 26;
    int m_bottomMargin = 12;
    QImage m_image;
    QString m_key;
};
