#pragma once

#include "core/PlaylistGuideTags.h"
#include "models/ChannelList.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The numbers by which the remote's digit keys pick channels: a channel's tvg-chno where the
// list gives a number, else its position in the whole list counted from 1. When two channels
// share a number the first in the list keeps it. Plain logic, any thread.
class ChannelNumbers final {
public:
    ChannelNumbers() = default;
    ChannelNumbers(const QList<ChannelList> &groups, const PlaylistGuideTags &tags);

    // The number shown for a channel (menu index from 1); "" outside the list.
    QString numberOf(int menuIndex, int channelIndex) const;
    // The channel with this number as typed (leading zeros ignored): menu index and channel
    // index; nothing when no channel has it.
    std::optional<std::pair<int, int>> find(const QString &typed) const;

private:
    static QString normal(const QString &number);

    QList<QStringList> m_numbers;                     // by group, by channel
    QHash<QString, std::pair<int, int>> m_byNumber;
};
