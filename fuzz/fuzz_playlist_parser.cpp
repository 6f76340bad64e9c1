#include "core/PlaylistGuideTags.h"
#include "core/PlaylistParser.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

// Any bytes as a channel-list text: the parser must not crash, must keep the invariants of a
// parsed list, its stored JSON must read back as the same list, and the JSON written straight
// from the bytes must be that JSON; the guide tags must name the same channels in order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<ChannelList> groups = PlaylistParser::_getChannels(text, PlaylistParser::defaultGroupName(false));
    QSet<QString> names;
    for (const ChannelList &group : groups) {
        if (group.channels.isEmpty() || names.contains(group.name))
            std::abort();
        names.insert(group.name);
        QSet<QString> channels;
        for (const Channel &channel : group.channels) {
            if (channel.name.isEmpty() || channel.urls.isEmpty() || channel.urls.first().isEmpty()
                || channel.group != group.name || channels.contains(channel.name))
                std::abort();
            channels.insert(channel.name);
        }
    }
    const QString json = PlaylistParser::toJson(groups);
    if (ChannelList::listFromJson(json) != groups)
        std::abort();
    // The streamed JSON of the same text is the stored JSON, byte for byte.
    QByteArray streamed;
    PlaylistParser::writeJson(text.toUtf8(), PlaylistParser::defaultGroupName(false),
                              [&](QByteArrayView piece) { streamed.append(piece); });
    if (streamed != json.toUtf8())
        std::abort();
    // The guide's tags line up with the stored list, channel for channel.
    const PlaylistGuideTags tags = PlaylistGuideTags::read(text, PlaylistParser::defaultGroupName(false));
    qsizetype at = 0;
    for (const ChannelList &group : groups) {
        for (const Channel &channel : group.channels) {
            if (at >= tags.channels.size() || tags.channels.at(at).name != channel.name
                || tags.channels.at(at).group != group.name)
                std::abort();
            ++at;
        }
    }
    if (at != tags.channels.size())
        std::abort();
    return 0;
}
