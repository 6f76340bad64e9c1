#pragma once

#include "core/PlaylistIndex.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What a channel list says for a guide, for logos and for catch-up, kept beside the stored list
// (which holds names, groups and addresses alone): the guide addresses, the logo base and the
// catch-up defaults of its "#EXTM3U" line, and each channel's tvg-id, tvg-name, tvg-logo and
// catch-up attributes, channels in the stored list's order.
struct PlaylistGuideTags final {
    QStringList guideUrls;   // "x-tvg-url", "url-tvg", "tvg-url": split at commas, no repeats
    QString logoBase;        // "url-logos"
    ChannelCatchup::Tags headerCatchup;
    QList<PlaylistIndex::TaggedChannel> channels;

    // Reads a channel-list text (sealed or not); a plain "name,address" list has no tags.
    static PlaylistGuideTags read(const QString &text, const QString &defaultGroupName);
    // Where a channel's logo is: an address as given, a bare file name under the logo base;
    // "" when it has none.
    QString logoUrl(const PlaylistIndex::TaggedChannel &channel) const;
    // The channel's catch-up, the header's defaults applied.
    ChannelCatchup catchupOf(const PlaylistIndex::TaggedChannel &channel) const;
    // No guide, no logo base and no channel with a tag.
    bool isEmpty() const;

    // Compact JSON as stored beside the list: {"guide":[…],"logos":…,"channels":[[group,
    // name, tvg-id, tvg-name, tvg-logo], …]}, channels without any tag left out; with
    // catch-up attributes also "catchupHeader":[7 values] and "catchup":[[group, name, 7
    // values], …] (values in the order of ChannelCatchup::Tags); with channel numbers also
    // "numbers":[[group, name, tvg-chno], …].
    QString toJson() const;
    static PlaylistGuideTags fromJson(const QJsonObject &object);
    // The tags of a channel of the stored list; empty ones when it has none.
    PlaylistIndex::TaggedChannel tagsOf(const QString &group, const QString &name) const;
};
