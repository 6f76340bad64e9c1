#pragma once

#include "core/ChannelCatchup.h"
#include "models/ChannelList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// The parse of one unsealed channel-list text, kept as places in its UTF-8 bytes instead of
// copies: a list of tens of megabytes costs little more than its own bytes. PlaylistParser
// holds the rules of the parse; this class reads the text by them and gives the result as
// groups of channels or as their compact JSON text. Any thread.
class PlaylistIndex final {
public:
    // Whether the index also keeps each channel's guide tags (tvg-id, tvg-name, tvg-logo of the
    // first m3u entry that gives them): only the guide asks for them.
    enum class Tags { Skip, Keep };

    // utf8: valid UTF-8 (not sealed); it must outlive the index, which points into it.
    PlaylistIndex(QByteArrayView utf8, const QString &defaultGroupName, Tags tags = Tags::Skip);

    bool isEmpty() const { return m_groups.empty(); }
    QList<ChannelList> groups() const;
    // The compact JSON text of groups() (as ChannelList::listToJson writes it), handed to
    // write in pieces of at most one group.
    void writeJson(const std::function<void(QByteArrayView)> &write) const;

    // A channel as the guide sees it, in the order of groups(): its group and name, and the
    // tags its entries gave (empty when none did, and always with Tags::Skip).
    struct TaggedChannel {
        QString group;
        QString name;
        QString tvgId;
        QString tvgName;
        QString logo;
        ChannelCatchup::Tags catchup;   // as written on the entry of its first address
        QString number;                 // tvg-chno
    };
    QList<TaggedChannel> taggedChannels() const;

    // The value of key="value" (trimmed) or key=value among an m3u line's attributes; empty
    // when absent.
    static QByteArrayView attribute(QByteArrayView attributes, QByteArrayView key);
    // The catch-up attributes of a line (an "#EXTM3U" header or an entry).
    static ChannelCatchup::Tags catchupTagsOf(QByteArrayView attributes);

private:
    // Offsets fit 32 bits: a longer text gives no channels.
    struct Span {
        qint32 at = 0;
        qint32 size = 0;
    };
    struct Address {
        Span text;
        qint32 next = -1;   // the channel's next address, -1 after the last
    };
    struct Entry {
        Span name;
        qint32 group = 0;
        qint32 firstAddress = 0;
        qint32 lastAddress = 0;
    };
    struct Group {
        QByteArray name;
        std::vector<qint32> entries;
    };

    struct TagSpans {
        Span tvgId;
        Span tvgName;
        Span logo;
        Span number;
        bool catchupRead = false;
        std::array<Span, 7> catchup{};
    };
    ChannelCatchup::Tags catchupTags(const TagSpans &tags) const;

    void parseM3u();
    void parsePlain();
    // The entry of the channel, made when new; its index.
    qint32 record(Span name, QByteArrayView group, Span address);
    void keepTags(qint32 entry, QByteArrayView line);
    qint32 groupIndex(QByteArrayView name);
    // The slot of the channel with this group and name: its entry + 1, or 0 where it goes.
    qint32 &slotOf(qint32 group, QByteArrayView name);
    void growSlots();
    QByteArrayView view(Span s) const { return m_text.sliced(s.at, s.size); }
    Span spanOf(QByteArrayView part) const
    {
        return {qint32(part.data() - m_text.data()), qint32(part.size())};
    }
    void writeChannel(const Entry &e, QByteArray &out) const;

    QByteArrayView m_text;
    QByteArray m_defaultGroup;
    std::vector<Group> m_groups;
    std::vector<Entry> m_entries;
    std::vector<Address> m_addresses;
    bool m_keepTags = false;
    std::vector<TagSpans> m_tags;   // per entry, with Tags::Keep
    // Open addressing over entries by (group, name); a power of two in size, at most half full.
    std::vector<qint32> m_slots;
    QHash<QByteArray, qint32> m_groupByName;
};
