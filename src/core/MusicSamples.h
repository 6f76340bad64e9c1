#pragma once

#include "models/Music.h"
#include "models/MusicItem.h"

#include <QList>
#include <QString>

// The built-in sample content of the music preview screens: numbered albums whose covers
// come from the sample image host in turn (7 to 12), and an album's twelve songs.
namespace MusicSamples {

// Albums on every tab of the music home, and albums added by each search.
inline constexpr int homeAlbums = 24;
inline constexpr int searchAlbums = 6;
inline constexpr int songCount = 12;
inline constexpr int firstCover = 7;
inline constexpr int coverCount = 6;

// The artist of every sample album.
QString artistName();
// The duration shown for every song.
QString songDuration();

// The cover number of album k (from 1): 7 to 12 in turn.
int coverNumber(int k);
// <sample image host>/test/image/<n>.jpg
QString coverUrl(int n);
// The resource of the cover the program ships under the same path as the URL, shown while
// the host's cover loads or when it cannot be had.
QString bundledCover(const QString &coverUrl);

// Album k (from 1): "测试专辑k", its cover, the sample artist.
Music album(int k);
// Albums 1 to count, in that order.
QList<Music> albums(int count);
// Songs 1 to 12: "k 歌曲k", no address.
QList<MusicItem> songs();

} // namespace MusicSamples
