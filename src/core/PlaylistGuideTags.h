#pragma once

#include "core/PlaylistIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a channel list says for a guide and for logos, kept beside the stored list (which holds
// names, groups and addresses alone): the guide addresses and the logo base of its "#EXTM3U"
// line, and each channel's tvg-id, tvg-name and tvg-logo, channels in the stored list's order.
struct PlaylistGuideTags final {
    QStringList guideUrls;   // "x-tvg-url", "url-tvg", "tvg-url": split at commas, no repeats
    QString logoBase;        // "url-logos"
    QList<PlaylistIndex::TaggedChannel> channels;

    // Reads a channel-list text (sealed or not); a plain "name,address" list has no tags.
    static PlaylistGuideTags read(const QString &text, const QString &defaultGroupName);
    // Where a channel's logo is: an address as given, a bare file name under the logo base;
    // "" when it has none.
    QString logoUrl(const PlaylistIndex::TaggedChannel &channel) const;
};
