#include "controls/PictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <cmath>

namespace PictureReader {

Result read(QIODevice *device, QSize size, Fit fit, const Limits &limits)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The header alone tells the size: nothing is decoded before it passes the limits.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return {{}, Failure::Unreadable};
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels > limits.maxPixels
        || (limits.maxSide > 0 && (stored.width() > limits.maxSide || stored.height() > limits.maxSide)))
        return {{}, Failure::TooLarge};

    // The size asked for is the upright one; a picture stored turned is scaled on its sides.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize wanted = turned ? size.transposed() : size;
    QSize decoded = stored;
    if (wanted.isValid() && !wanted.isEmpty()) {
        const QSize scaled = stored.scaled(wanted, fit == Fit::Inside ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < stored.width()) {
            reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
            if (reader.supportsOption(QImageIOHandler::ScaledSize))
                decoded = scaled;
        }
    }
    const qint64 decodedBytes = qint64(decoded.width()) * decoded.height() * 4;
    if (decodedBytes > limits.maxDecodedBytes)
        return {{}, Failure::TooLarge};
    // The decoder's own bound as well, for a header that understates what follows.
    reader.setAllocationLimit(int(std::ceil(double(limits.maxDecodedBytes) / (1024 * 1024))));
    QImage image = reader.read();
    if (image.isNull())
        return {{}, Failure::Unreadable};
    return {std::move(image), Failure::None};
}

Result readFile(const QString &path, QSize size, Fit fit, const Limits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Failure::Unreadable};
    return read(&file, size, fit, limits);
}

Result readBytes(const QByteArray &bytes, QSize size, Fit fit, const Limits &limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {{}, Failure::Unreadable};
    return read(&buffer, size, fit, limits);
}

} // namespace PictureReader
