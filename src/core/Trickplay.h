#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

// Pictures of a video at regular times, shown while the viewer seeks. Jellyfin (10.9 and
// later) describes them in the item's "Trickplay" member and serves them as tile images, each
// a grid of thumbnails filled row by row; Emby serves one BIF archive of JPEG thumbnails per
// width. Pure values and functions, any thread.
namespace Trickplay {

// The width the player asks for, and the one chosen among those offered (the nearest).
constexpr int preferredWidth = 320;

// One width of Jellyfin's description; every member above 0.
struct Info {
    int width = 0;          // of one thumbnail, px
    int height = 0;
    int tileWidth = 0;      // thumbnails per row of a tile image
    int tileHeight = 0;     // rows per tile image
    int thumbnailCount = 0;
    int intervalMs = 0;     // between two thumbnails
    QString mediaSourceId;  // the source it describes (the key it came under)
    bool operator==(const Info &) const = default;
};

// The description for mediaSourceId (the item's id when that is not a key, then the first
// source) at the width nearest preferredWidth (the larger on a tie). Nothing when the item
// has none, or when a member is missing, not above 0 or so large that a tile image could not
// be drawn (a side over 16384 px).
std::optional<Info> fromItem(const QJsonObject &item, const QString &mediaSourceId, const QString &itemId);

// Where the thumbnail of a position is: the tile image's index and the crop in it.
struct Cell {
    int tile = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Cell &) const = default;
};
// The cell showing positionMs: thumbnail min(position / interval, count - 1) (a position
// before 0 shows the first). info must be one fromItem() gave.
Cell cellAt(const Info &info, qint64 positionMs);

// An Emby BIF archive, read without trusting it: the index must fit in the bytes, its
// offsets must not go back nor past the end, so a hostile file gives no archive rather than
// a crash or a large allocation. Image i is the bytes [offset i, offset i+1); its time is
// its timestamp times the multiplier (0 means 1000 ms).
class BifArchive final {
public:
    static constexpr int headerBytes = 64;
    static std::optional<BifArchive> read(const QByteArray &bytes);

    int count() const { return int(m_times.size()); }
    qint64 timeMs(int i) const { return m_times.at(i); }
    // The JPEG of the last image whose time is at or before positionMs; empty when there is
    // none (the position before the first image).
    QByteArray imageAt(qint64 positionMs) const;
    // The archive told as a description: the first image's size (read from its JPEG header;
    // 0 when unreadable), one thumbnail per "tile", the count, and the time between the first
    // two images (0 with a single one).
    Info describe() const;

private:
    QByteArray m_bytes;
    QList<qint64> m_times;
    QList<quint32> m_offsets;   // count() + 1: the last is the end of the data
};

// The width and height a JPEG's frame header gives; nothing when there is none in bytes.
std::optional<std::pair<int, int>> jpegSize(const QByteArray &bytes);

} // namespace Trickplay

// Fuzz entries: any bytes as a BIF archive, and as an item with a trickplay description;
// abort when a result breaks its contract.
int fuzzBifArchive(const std::uint8_t *data, std::size_t size);
int fuzzTrickplayInfo(const std::uint8_t *data, std::size_t size);
