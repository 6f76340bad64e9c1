#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Decoding of pictures from files and downloads, header first: a picture whose header tells a
// size beyond the limits is refused before a single pixel is decoded, so a small file that
// unpacks to gigabytes (a "PNG bomb") costs nothing. Pictures are decoded no larger than they
// are drawn (formats that can decode at a smaller scale, JPEG above all, never hold the full
// size) and turned upright as their orientation tag says. Any thread; each call is
// independent, so decodes run on workers.
namespace PictureReader {

struct Limits {
    // Of the picture as stored (width × height from its header).
    qint64 maxPixels = 0;
    // Of the image the decoder must hold at once (4 bytes a pixel): the drawn size for formats
    // that decode scaled, the stored size for the others.
    qint64 maxDecodedBytes = 0;
    // Of either side as stored; 0: no limit.
    int maxSide = 0;
};

// How the picture meets the size it is drawn at: shrunk to fit inside it, or to cover it.
enum class Fit { Inside, Cover };

enum class Failure {
    None,
    Unreadable,   // damaged, not a picture, or a format without a readable header
    TooLarge,     // its header tells a size over the limits
};

struct Result {
    QImage image;   // null unless failure is None
    Failure failure = Failure::None;
};

// Decodes the picture in device (open for reading) for drawing at size (device pixels; never
// enlarged; an empty size keeps the picture's own).
Result read(QIODevice *device, QSize size, Fit fit, const Limits &limits);
// The same for the file at path, or the bytes of a download.
Result readFile(const QString &path, QSize size, Fit fit, const Limits &limits);
Result readBytes(const QByteArray &bytes, QSize size, Fit fit, const Limits &limits);

} // namespace PictureReader
