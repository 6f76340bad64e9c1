/*
 * Parses a channel list either as M3U, when "#EXTINF" appears anywhere in it, or as plain
 * "name[,group],address" lines. Each channel is recorded once per group and name, with all of its
 * addresses kept in line order. Entries, groups and addresses live in flat vectors linked by
 * indexes, and an open-addressing hash table of entry numbers finds repeats during parsing and is
 * dropped afterwards. groups, taggedChannels and writeJson walk the groups in first-seen order and
 * each group's channels in first-seen order; writeJson streams its JSON one group at a time.
 */
#include "core/PlaylistIndex.h"

#include <QChar>

#include <cstring>
#include <limits>

namespace {

constexpr QByteArrayView kExtinf = "#EXTINF";
constexpr QByteArrayView kGroupTitle = "group-title=\"";
// In the order of PlaylistIndex::catchupTags.
constexpr QByteArrayView kCatchupKeys[] = {"catchup", "catchup-type", "catchup-source", "catchup-days",
                                           "catchup-correction", "timeshift", "tvg-rec"};

// The code point that starts at v[i] and its length in bytes; length 0 for a broken sequence.
std::pair<char32_t, qsizetype> decodeAt(QByteArrayView v, qsizetype i)
{
    // The lead byte fixes the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4; anything else, a stray continuation byte for one, gives 0.
    const auto b = uchar(v[i]);
    qsizetype len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > v.size())
        return {0, 0};
    // Example: for E2 80 83 the lead bits are 0x2, then (0x2 << 6) | 0x00 = 0x80, then (0x80 << 6)
    // | 0x03 = 0x2003.
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (qsizetype k = 1; k < len; ++k)
        cp = (cp << 6) | (uchar(v[i + k]) & 0x3F);
    return {cp, len};
}

// White space at both ends removed, as QString::trimmed() does on the same text.
QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty()) {
        const auto [cp, len] = decodeAt(v, 0);
        if (len == 0 || !QChar::isSpace(cp))
            break;
        v = v.sliced(len);
    }
    while (!v.isEmpty()) {
        qsizetype start = v.size() - 1;
        // Backs up over the continuation bytes to the start of the last code point.
        while (start > 0 && (uchar(v[start]) & 0xC0) == 0x80)
            --start;
        const auto [cp, len] = decodeAt(v, start);
        // start + len must reach the end exactly; otherwise the trailing bytes are not one whole
        // code point, and trimming stops there.
        if (len == 0 || start + len != v.size() || !QChar::isSpace(cp))
            break;
        v = v.first(start);
    }
    return v;
}

// Everything before the first "#", then before the first "(", then before the first "[".
QByteArrayView cutName(QByteArrayView name)
{
    // Each cut applies to what is left, so "News (HD) #2" becomes "News (HD) " after the "#", then
    // "News " after the "(", and "News" once trimmed.
    for (const char stop : {'#', '(', '['}) {
        const qsizetype at = name.indexOf(stop);
        if (at >= 0)
            name = name.first(at);
    }
    return trimmed(name);
}

bool isDirective(QByteArrayView line)
{
    const QByteArrayView t = trimmed(line);
    // A "#" line holding "#EXTINF" is not a directive, so the address search stops at the next
    // entry; an empty line is not one either, so an entry followed by a blank line finds an empty
    // address.
    return t.startsWith('#') && !t.contains(kExtinf);
}

// Reads the text line by line; a line's "\r" before its "\n" is dropped.
class Lines final {
public:
    explicit Lines(QByteArrayView text) : m_text(text) {}
    // m_pos passes the size only after the last line has been taken, so a text ending in "\n"
    // yields a final empty line, and an empty text yields one empty line.
    bool atEnd() const { return m_pos > m_text.size(); }
    QByteArrayView next()
    {
        const qsizetype left = m_text.size() - m_pos;
        const auto *nl = left > 0 ? static_cast<const char *>(std::memchr(m_text.data() + m_pos, '\n', size_t(left)))
                                  : nullptr;
        const qsizetype end = nl ? nl - m_text.data() : m_text.size();
        QByteArrayView line = m_text.sliced(m_pos, end - m_pos);
        m_pos = end + 1;   // past the end after the last line
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// The text as a JSON string's content, escaped as JsonText::quote does.
void appendEscaped(QByteArray &out, QByteArrayView text)
{
    static const char hex[] = "0123456789abcdef";
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = uchar(text[i]);
        // Bytes of 0x20 and up other than quote and backslash, every UTF-8 byte of 0x80 or more
        // included, are copied in runs instead of one at a time.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.sliced(run, i - run));
        run = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    // Flushes the run after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(text.sliced(run));
}

void appendQuoted(QByteArray &out, QByteArrayView text)
{
    out.append('"');
    appendEscaped(out, text);
    out.append('"');
}

} // namespace

PlaylistIndex::PlaylistIndex(QByteArrayView utf8, const QString &defaultGroupName, Tags tags)
    : m_text(utf8)
    , m_defaultGroup(defaultGroupName.toUtf8())
    , m_keepTags(tags == Tags::Keep)
{
    // A text of qint32's maximum or more bytes leaves an empty index, since entry and address
    // numbers here are qint32.
    if (utf8.size() >= std::numeric_limits<qint32>::max())
        return;
    // A single "#EXTINF" makes the whole text M3U, and plain "name,address" lines in it are then
    // ignored.
    if (m_text.contains(kExtinf))
        parseM3u();
    else
        parsePlain();
    // The hash table and the group map serve only parsing; assigning empty containers frees them.
    m_slots = {};
    m_groupByName = {};
}

void PlaylistIndex::parseM3u()
{
    Lines lines(m_text);
    while (!lines.atEnd()) {
        const QByteArrayView line = lines.next();
        if (!line.contains(kExtinf))
            continue;

        // Player options (#EXTVLCOPT, #KODIPROP, #EXTGRP …) may sit between the entry and its
        // address. An entry without an address line, or followed straight by the next entry,
        // has no address; it is skipped and the rest of the list still counts.
        Lines ahead = lines;
        QByteArrayView address;
        bool found = false;
        // The look-ahead copy passes over directives; the outer loop reads the same lines again
        // later but skips them, as they lack "#EXTINF".
        while (!ahead.atEnd()) {
            address = ahead.next();
            if (!isDirective(address)) {
                found = true;
                break;
            }
        }
        // Reaching the end, an empty line or the next entry line means the entry has no address.
        if (!found || address.isEmpty() || address.contains(kExtinf))
            continue;

        // The name follows the last comma, so commas in quoted attributes do not matter:
        // #EXTINF:-1 group-title="A,B",News gives "News". A name holding a comma keeps only its
        // part after that comma.
        const qsizetype comma = line.lastIndexOf(',');
        // With no comma the whole line is used; for a line starting with "#EXTINF", the cut at "#"
        // leaves an empty name, and the entry is not recorded.
        const QByteArrayView name = cutName(comma < 0 ? line : line.sliced(comma + 1));

        QByteArrayView group = m_defaultGroup;
        // Only the quoted form group-title="…" is found, and an unquoted group-title keeps the
        // default group.
        if (const qsizetype open = line.indexOf(kGroupTitle); open >= 0) {
            const qsizetype start = open + kGroupTitle.size();
            const qsizetype close = line.indexOf('"', start);
            // An unclosed value runs to the line's end, and the group is not trimmed;
            // group-title="" gives an empty group, not the default.
            group = close < 0 ? line.sliced(start) : line.sliced(start, close - start);
        }

        address = trimmed(address);
        if (!name.isEmpty() && !address.isEmpty()) {
            const qint32 entry = record(spanOf(name), group, spanOf(address));
            // Only the text before the name's comma is searched, so attribute-like text in the
            // name is not read as a tag.
            if (m_keepTags)
                keepTags(entry, comma < 0 ? line : line.first(comma));
        }
    }
}

// The value of key="value" (or key=value) in an entry's attributes; empty when the key is not there. A key
// counts only at the start or after white space (so "tvg-name" is not found in "x-tvg-name").
QByteArrayView PlaylistIndex::attribute(QByteArrayView attributes, QByteArrayView key)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = attributes.indexOf(key, from);
        if (at < 0)
            return {};
        from = at + 1;
        const qsizetype eq = at + key.size();
        if (at > 0 && !QChar::isSpace(uchar(attributes[at - 1])))
            continue;
        // Needs "=" right after the key and at least one byte after it; "tvg-id=" at the very end
        // is not taken, and the search goes on.
        if (eq + 1 >= attributes.size() || attributes[eq] != '=')
            continue;
        if (attributes[eq + 1] != '"') {
            // key=value: up to the next white space.
            qsizetype end = eq + 1;
            while (end < attributes.size() && !QChar::isSpace(uchar(attributes[end])))
                ++end;
            return attributes.sliced(eq + 1, end - eq - 1);
        }
        // A missing closing quote takes the rest of the text, and the quoted value is trimmed, so
        // tvg-name=" Foo " gives "Foo".
        const qsizetype close = attributes.indexOf('"', eq + 2);
        return trimmed(close < 0 ? attributes.sliced(eq + 2) : attributes.sliced(eq + 2, close - eq - 2));
    }
}

void PlaylistIndex::keepTags(qint32 entry, QByteArrayView attributes)
{
    // m_tags grows on demand to cover entry, and any slots below it are value-initialised.
    if (qsizetype(m_tags.size()) <= entry)
        m_tags.resize(size_t(entry) + 1);
    TagSpans &tags = m_tags[size_t(entry)];
    // The first entry that gives a tag names it for the channel.
    const auto keep = [&](Span &span, QByteArrayView key) {
        // Spans are filled once, so a repeat of the same channel adds only the tags the earlier
        // entries lacked.
        if (span.size > 0)
            return;
        const QByteArrayView value = attribute(attributes, key);
        if (!value.isEmpty())
            span = spanOf(value);
    };
    keep(tags.tvgId, "tvg-id");
    keep(tags.tvgName, "tvg-name");
    keep(tags.logo, "tvg-logo");
    keep(tags.number, "tvg-chno");
    // Catch-up belongs to the entry of the channel's first address.
    if (tags.catchupRead)
        return;
    // The flag, not the spans, marks catch-up as read, so a first entry without catch-up keys
    // still blocks catch-up from later entries.
    tags.catchupRead = true;
    for (size_t k = 0; k < std::size(kCatchupKeys); ++k) {
        const QByteArrayView value = attribute(attributes, kCatchupKeys[k]);
        if (!value.isEmpty())
            tags.catchup[k] = spanOf(value);
    }
}

void PlaylistIndex::parsePlain()
{
    Lines lines(m_text);
    while (!lines.atEnd()) {
        const QByteArrayView line = lines.next();
        // Two or three pieces between commas, the last one an address.
        const qsizetype first = line.indexOf(',');
        // Lines with no comma, or with more than two, are skipped, as is a last piece without
        // "://".
        if (first < 0)
            continue;
        const qsizetype second = line.indexOf(',', first + 1);
        if (second >= 0 && line.indexOf(',', second + 1) >= 0)
            continue;
        const QByteArrayView last = line.sliced((second < 0 ? first : second) + 1);
        if (!last.contains("://"))
            continue;
        const QByteArrayView name = cutName(line.first(first));
        const QByteArrayView address = trimmed(last);
        if (name.isEmpty() || address.isEmpty())
            continue;
        const QByteArrayView group
            = second < 0 ? QByteArrayView(m_defaultGroup) : trimmed(line.sliced(first + 1, second - first - 1));
        record(spanOf(name), group, spanOf(address));
    }
}

qint32 PlaylistIndex::groupIndex(QByteArrayView name)
{
    // fromRawData wraps the bytes for the lookup without copying them; the key inserted is the
    // group's own copy held in m_groups.
    const auto found = m_groupByName.constFind(QByteArray::fromRawData(name.data(), name.size()));
    if (found != m_groupByName.cend())
        return *found;
    const auto index = qint32(m_groups.size());
    m_groups.push_back(Group{name.toByteArray(), {}});
    m_groupByName.insert(m_groups.back().name, index);
    return index;
}

void PlaylistIndex::growSlots()
{
    // The capacity starts at 1024 and doubles, so it stays a power of two and "& mask" wraps
    // indexes; slots hold the entry number + 1, with 0 meaning empty.
    std::vector<qint32> table(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (qint32 e = 0; e < qint32(m_entries.size()); ++e) {
        // Every entry is rehashed with its group as seed, the same hash slotOf uses, and placed by
        // linear probing.
        size_t at = qHash(view(m_entries[size_t(e)].name), size_t(m_entries[size_t(e)].group)) & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = e + 1;
    }
    m_slots = std::move(table);
}

qint32 &PlaylistIndex::slotOf(qint32 group, QByteArrayView name)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = qHash(name, size_t(group)) & mask;
    for (;;) {
        qint32 &slot = m_slots[at];
        // Returns a reference so record can fill an empty slot in place; probing ends because the
        // table is kept at most half full.
        if (slot == 0)
            return slot;
        const Entry &e = m_entries[size_t(slot - 1)];
        if (e.group == group && view(e.name) == name)
            return slot;
        at = (at + 1) & mask;
    }
}

qint32 PlaylistIndex::record(Span name, QByteArrayView group, Span address)
{
    const qint32 g = groupIndex(group);
    // Grows before probing to stay at most half full: to 1024 slots on the first record, then to
    // 2048 when the 513th entry would be added; repeats count too.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        growSlots();
    qint32 &slot = slotOf(g, view(name));
    const auto a = qint32(m_addresses.size());
    m_addresses.push_back(Address{address, -1});
    // The address is appended before the check, so index a is valid on either path.
    if (slot != 0) {
        // Listed again under the same group and name: one more address, in line order.
        Entry &e = m_entries[size_t(slot - 1)];
        m_addresses[size_t(e.lastAddress)].next = a;
        e.lastAddress = a;
        return slot - 1;
    }
    // Fills the slot slotOf found; the reference still holds, since nothing has resized m_slots
    // since.
    slot = qint32(m_entries.size()) + 1;
    m_groups[size_t(g)].entries.push_back(qint32(m_entries.size()));
    m_entries.push_back(Entry{name, g, a, a});
    return qint32(m_entries.size()) - 1;
}

ChannelCatchup::Tags PlaylistIndex::catchupTags(const TagSpans &tags) const
{
    const auto text = [&](int k) { return QString::fromUtf8(view(tags.catchup[size_t(k)])); };
    return {text(0), text(1), text(2), text(3), text(4), text(5), text(6)};
}

ChannelCatchup::Tags PlaylistIndex::catchupTagsOf(QByteArrayView attributes)
{
    const auto text = [&](int k) { return QString::fromUtf8(attribute(attributes, kCatchupKeys[k])); };
    return {text(0), text(1), text(2), text(3), text(4), text(5), text(6)};
}

QList<PlaylistIndex::TaggedChannel> PlaylistIndex::taggedChannels() const
{
    QList<TaggedChannel> out;
    out.reserve(qsizetype(m_entries.size()));
    for (const Group &g : m_groups) {
        const QString group = QString::fromUtf8(g.name);
        for (const qint32 index : g.entries) {
            TaggedChannel channel{group, QString::fromUtf8(view(m_entries[size_t(index)].name)), {}, {}, {}};
            // Only entries recorded with tags kept have TagSpans; the others keep empty strings
            // and empty catch-up.
            if (size_t(index) < m_tags.size()) {
                const TagSpans &tags = m_tags[size_t(index)];
                channel.tvgId = QString::fromUtf8(view(tags.tvgId));
                channel.tvgName = QString::fromUtf8(view(tags.tvgName));
                channel.logo = QString::fromUtf8(view(tags.logo));
                channel.catchup = catchupTags(tags);
                channel.number = QString::fromUtf8(view(tags.number));
            }
            out.append(std::move(channel));
        }
    }
    return out;
}

QList<ChannelList> PlaylistIndex::groups() const
{
    QList<ChannelList> out;
    out.reserve(qsizetype(m_groups.size()));
    for (const Group &g : m_groups) {
        ChannelList list{QString::fromUtf8(g.name), {}};
        list.channels.reserve(qsizetype(g.entries.size()));
        for (const qint32 index : g.entries) {
            const Entry &e = m_entries[size_t(index)];
            QStringList urls;
            // Follows the next links from firstAddress, and -1 ends the chain.
            for (qint32 a = e.firstAddress; a >= 0; a = m_addresses[size_t(a)].next)
                urls.append(QString::fromUtf8(view(m_addresses[size_t(a)].text)));
            // The group's name is shared by its channels, not copied.
            list.channels.append(Channel{QString::fromUtf8(view(e.name)), list.name, std::move(urls)});
        }
        out.append(std::move(list));
    }
    return out;
}

void PlaylistIndex::writeChannel(const Entry &e, QByteArray &out) const
{
    out.append("{\"name\":");
    appendQuoted(out, view(e.name));
    out.append(",\"group\":");
    appendQuoted(out, m_groups[size_t(e.group)].name);
    out.append(",\"urls\":");
    // Addresses are joined by ","; when one holds a comma itself, an array keeps them apart.
    bool comma = false;
    // One address holding a comma switches the whole channel to an array: a and b give "a,b",
    // while a and "b,c" give ["a","b,c"].
    for (qint32 a = e.firstAddress; a >= 0 && !comma; a = m_addresses[size_t(a)].next)
        comma = view(m_addresses[size_t(a)].text).contains(',');
    out.append(comma ? "[\"" : "\"");
    for (qint32 a = e.firstAddress; a >= 0; a = m_addresses[size_t(a)].next) {
        if (a != e.firstAddress)
            out.append(comma ? "\",\"" : ",");
        // Escaped without quotes, since the opening and the separators supply them.
        appendEscaped(out, view(m_addresses[size_t(a)].text));
    }
    out.append(comma ? "\"]}" : "\"}");
}

void PlaylistIndex::writeJson(const std::function<void(QByteArrayView)> &write) const
{
    QByteArray out;
    out.append('[');
    bool firstGroup = true;
    for (const Group &g : m_groups) {
        if (!firstGroup)
            out.append(',');
        firstGroup = false;
        out.append("{\"name\":");
        appendQuoted(out, g.name);
        out.append(",\"channels\":[");
        bool firstChannel = true;
        for (const qint32 index : g.entries) {
            if (!firstChannel)
                out.append(',');
            firstChannel = false;
            writeChannel(m_entries[size_t(index)], out);
        }
        out.append("]}");
        // write gets one chunk per group, the first starting with "[" and the later ones with ",";
        // the last call carries "]", so a list with no groups gives the single chunk "[]".
        write(out);
        out.resize(0);   // keeps its capacity for the next group
    }
    out.append(']');
    write(out);
}
