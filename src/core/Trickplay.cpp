/*
 * Reads trickplay descriptions in two forms. fromItem() picks one width from a JSON item, and
 * cellAt() locates a position's thumbnail in that width's tile grid. BifArchive::read() checks an
 * archive's header and index before keeping its bytes. After that, imageAt() finds images by time,
 * and describe() reports the archive as an Info, using jpegSize() to read the first image's
 * dimensions. The two fuzz entries run arbitrary bytes through these paths and abort when a result
 * breaks the bounds they check.
 */
#include "core/Trickplay.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <climits>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Trickplay {

namespace {

// This is the largest side of a tile image in px. infoOf() rejects any description where width ×
// tileWidth or height × tileHeight is above it.
constexpr int maxSide = 16384;

// Only a whole JSON number from 1 to 2147483647 is accepted. A string, a fraction, NaN or 0 gives
// 0, which infoOf() treats as missing: 320 gives 320, 2.5 gives 0.
int positive(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return std::isfinite(d) && d >= 1 && d <= 2147483647.0 && d == std::floor(d) ? int(d) : 0;
}

std::optional<Info> infoOf(const QJsonObject &o)
{
    Info info{positive(o, "Width"_L1),     positive(o, "Height"_L1),        positive(o, "TileWidth"_L1),
              positive(o, "TileHeight"_L1), positive(o, "ThumbnailCount"_L1), positive(o, "Interval"_L1)};
    if (!info.width || !info.height || !info.tileWidth || !info.tileHeight || !info.thumbnailCount || !info.intervalMs)
        return std::nullopt;
    // The products are taken in 64 bits so they cannot overflow. 320 × 10 = 3200 passes; 2000 × 10
    // = 20000 fails.
    if (qint64(info.width) * info.tileWidth > maxSide || qint64(info.height) * info.tileHeight > maxSide)
        return std::nullopt;
    return info;
}

quint32 word(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

std::optional<Info> fromItem(const QJsonObject &item, const QString &mediaSourceId, const QString &itemId)
{
    const QJsonObject sources = item.value("Trickplay"_L1).toObject();
    QString source;
    // Candidate keys are tried in order: mediaSourceId, then itemId, then the first key in the
    // object's sorted key order. With no sources, source stays empty and the loop below finds
    // nothing.
    if (sources.contains(mediaSourceId))
        source = mediaSourceId;
    else if (sources.contains(itemId))
        source = itemId;
    else if (!sources.isEmpty())
        source = sources.begin().key();
    const QJsonObject widths = sources.value(source).toObject();
    std::optional<Info> best;
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        const auto info = infoOf(it.value().toObject());
        if (!info)
            continue;
        const int distance = std::abs(info->width - preferredWidth);
        // bestDistance is only compared once best is set. Ties go to the larger width: 300 and 340
        // are both 20 from 320, so 340 wins.
        const int bestDistance = best ? std::abs(best->width - preferredWidth) : 0;
        if (!best || distance < bestDistance || (distance == bestDistance && info->width > best->width))
            best = info;
    }
    // The source key is recorded only on the chosen result.
    if (best)
        best->mediaSourceId = source;
    return best;
}

Cell cellAt(const Info &info, qint64 positionMs)
{
    // Negative positions clamp to 0, and positions past the end clamp to the last thumbnail. Take
    // interval 10000, count 50 and a 10×10 grid. Position 125000 gives n = 12, per = 100 and k =
    // 12, so the cell is tile 0, at x = 2 × width, y = 1 × height.
    const qint64 n = std::min(std::max<qint64>(positionMs, 0) / info.intervalMs, qint64(info.thumbnailCount) - 1);
    const qint64 per = qint64(info.tileWidth) * info.tileHeight;
    const qint64 k = n % per;
    return {int(n / per), int(k % info.tileWidth) * info.width, int(k / info.tileWidth) * info.height, info.width,
            info.height};
}

std::optional<BifArchive> BifArchive::read(const QByteArray &bytes)
{
    static const char magic[] = "\x89" "BIF\r\n\x1a\n";
    // The first 8 bytes must equal the signature, and input shorter than the 64-byte header is
    // refused.
    if (bytes.size() < headerBytes || std::memcmp(bytes.constData(), magic, 8) != 0)
        return std::nullopt;
    const char *d = bytes.constData();
    // Header words are little-endian: the image count is at byte 12 and the timestamp multiplier
    // at byte 16.
    const quint32 count = word(d + 12);
    const qint64 multiplier = word(d + 16) ? word(d + 16) : 1000;
    // The index (count + 1 entries of 8 bytes) must lie inside the file before anything is
    // allocated for it.
    const qint64 indexEnd = headerBytes + (qint64(count) + 1) * 8;
    // An archive with no images is refused. For count 2, the index has 3 entries ending at byte 64
    // + 3 × 8 = 88, so the input must be at least 88 bytes.
    if (count == 0 || indexEnd > bytes.size())
        return std::nullopt;
    BifArchive archive;
    archive.m_times.reserve(count);
    archive.m_offsets.reserve(qsizetype(count) + 1);
    // The loop runs count + 1 times; the extra entry only supplies the end offset of the last
    // image. Each entry holds a timestamp at +0 and an offset at +4.
    for (quint32 i = 0; i <= count; ++i) {
        const char *entry = d + headerBytes + qint64(i) * 8;
        const quint32 offset = word(entry + 4);
        // The first offset may not point into the header or index, and no later offset may come
        // before the one preceding it. Together with the end check, this keeps every image range
        // inside the bytes.
        const quint32 previous = i ? archive.m_offsets.last() : quint32(indexEnd);
        if (offset < previous || offset > quint32(bytes.size()))
            return std::nullopt;
        archive.m_offsets.append(offset);
        if (i < count) {
            // Two 32-bit words multiply within 64 unsigned bits; a time past what a position
            // can hold is no thumbnail's.
            const quint64 product = quint64(word(entry)) * quint64(multiplier);
            if (product > quint64(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            const qint64 time = qint64(product);
            // Times must not decrease, which lets imageAt() binary-search them.
            if (!archive.m_times.isEmpty() && time < archive.m_times.last())
                return std::nullopt;
            archive.m_times.append(time);
        }
    }
    archive.m_bytes = bytes;
    return archive;
}

QByteArray BifArchive::imageAt(qint64 positionMs) const
{
    // upper_bound finds the first time after positionMs, so the image before it is the last one at
    // or before the position. With times 0, 10000 and 20000, position 15000 gives image 1.
    const auto after = std::upper_bound(m_times.begin(), m_times.end(), positionMs);
    if (after == m_times.begin())
        return {};
    const qsizetype i = (after - m_times.begin()) - 1;
    // The offsets were checked to be non-decreasing and within the bytes, so this slice stays
    // inside m_bytes.
    return m_bytes.mid(m_offsets.at(i), m_offsets.at(i + 1) - m_offsets.at(i));
}

Info BifArchive::describe() const
{
    const auto size = jpegSize(imageAt(timeMs(0)));
    const qint64 interval = count() > 1 ? timeMs(1) - timeMs(0) : 0;
    // times are 64-bit, so the interval is capped at INT_MAX to fit Info.
    return {size ? size->first : 0, size ? size->second : 0, 1, 1, count(), int(std::min<qint64>(interval, INT_MAX)),
            QString()};
}

std::optional<std::pair<int, int>> jpegSize(const QByteArray &bytes)
{
    const auto byte = [&bytes](qsizetype i) { return quint8(bytes.at(i)); };
    // The data must begin with the JPEG start-of-image marker, FF D8.
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    qsizetype i = 2;
    // Walks the segments. Each one begins with FF, a marker byte and a two-byte big-endian length
    // that counts itself, so the next segment starts 2 + length further on.
    while (i + 4 <= bytes.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const quint8 marker = byte(i + 1);
        // An FF where a marker is expected is fill: the walk moves one byte and reads again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const int length = (byte(i + 2) << 8) | byte(i + 3);
        // Start of frame (baseline, progressive, ...): precision, height, width.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // C4, C8 and CC fall inside the start-of-frame range but are other segment types, so the
        // walk steps over them.
        if (frame) {
            if (i + 9 > bytes.size())
                return std::nullopt;
            // The frame header holds the height at +5 and the width at +7, both big-endian. The
            // pair is returned width first.
            return std::pair<int, int>{(byte(i + 7) << 8) | byte(i + 8), (byte(i + 5) << 8) | byte(i + 6)};
        }
        // A length under 2 would not get past the length field itself, so the scan ends.
        if (length < 2)
            return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

} // namespace Trickplay

int fuzzBifArchive(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the fuzz input without copying it.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto archive = Trickplay::BifArchive::read(bytes);
    if (!archive)
        return 0;
    // A successful read must have at least one image and an index that fits the input; anything
    // else aborts.
    if (archive->count() <= 0 || qint64(archive->count()) * 8 > bytes.size())
        std::abort();
    archive->describe();
    // Probes a negative time, 0, the last image's time and a time far past the end. No returned
    // image may be larger than the input.
    for (qint64 at : {qint64(-1), qint64(0), archive->timeMs(archive->count() - 1), qint64(1) << 40}) {
        if (archive->imageAt(at).size() > bytes.size())
            std::abort();
    }
    return 0;
}

int fuzzTrickplayInfo(const std::uint8_t *data, std::size_t size)
{
    const QJsonObject item =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))).object();
    // "a" and "b" are only candidate keys; any other key in the input is reached through the
    // first-source rule.
    const auto info = Trickplay::fromItem(item, u"a"_s, u"b"_s);
    if (!info)
        return 0;
    // Probes before the start, 0, a position one interval past the last thumbnail, and a huge
    // position. Every cell must lie inside its tile image.
    for (qint64 at : {qint64(-5), qint64(0), qint64(info->intervalMs) * info->thumbnailCount, qint64(1) << 50}) {
        const Trickplay::Cell cell = Trickplay::cellAt(*info, at);
        if (cell.tile < 0 || cell.x < 0 || cell.y < 0 || cell.x + cell.width > info->width * info->tileWidth
            || cell.y + cell.height > info->height * info->tileHeight)
            std::abort();
    }
    return 0;
}
