/*
 * Gives each channel a number, either the one in the tags or its running position, and indexes the
 * numbers by their normalized text for digit-key lookup.
 */
#include "core/ChannelNumbers.h"

ChannelNumbers::ChannelNumbers(const QList<ChannelList> &groups, const PlaylistGuideTags &tags)
{
    // The given numbers are keyed by the channel's own group and name. Tags without a number are
    // skipped, so those channels get their position.
    QHash<std::pair<QString, QString>, QString> given;
    for (const PlaylistIndex::TaggedChannel &c : tags.channels) {
        if (!c.number.isEmpty())
            given.insert({c.group, c.name}, c.number);
    }
    int position = 0;
    for (int g = 0; g < groups.size(); ++g) {
        QStringList numbers;
        for (int c = 0; c < groups[g].channels.size(); ++c) {
            // Every slot in every group is counted, so a channel listed in two groups gets two
            // positions.
            ++position;
            const Channel &channel = groups[g].channels[c];
            const QString number = given.value({channel.group, channel.name}, QString::number(position));
            numbers.append(number);
            const QString key = normal(number);
            // The first channel to claim a normalized number keeps it.
            if (!m_byNumber.contains(key))
                m_byNumber.insert(key, {g + 1, c});
        }
        m_numbers.append(numbers);
    }
}

QString ChannelNumbers::normal(const QString &number)
{
    QString n = number.trimmed();
    // Leading zeros are removed, but a lone digit stays: "007" gives "7" and "000" gives "0".
    while (n.size() > 1 && n.startsWith(u'0'))
        n.remove(0, 1);
    return n;
}

QString ChannelNumbers::numberOf(int menuIndex, int channelIndex) const
{
    return m_numbers.value(menuIndex - 1).value(channelIndex);
}

std::optional<std::pair<int, int>> ChannelNumbers::find(const QString &typed) const
{
    const auto it = m_byNumber.constFind(normal(typed));
    if (it == m_byNumber.cend())
        return std::nullopt;
    return *it;
}
