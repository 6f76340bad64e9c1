#pragma once

#include "models/ChannelList.h"

#include <QList>
#include <QString>

// Finding channels by name as the user types: compatibility forms folded to their plain
// forms (full-width Latin letters and digits, the ideographic space, circled digits), then
// case-folded. Chinese names match by their characters.
namespace ChannelSearch {

QString fold(const QString &text);

// A found channel: its group's index in the groups searched and its index in that group.
struct Hit {
    int group = -1;
    int channel = -1;
    bool operator==(const Hit &) const = default;
};

// The channels whose folded names hold every word of the folded query, in the groups' order.
// A channel that stands in several groups (a favourite in Favourites and its own group) is
// found once, at its own group when that is among them. A blank query finds nothing.
QList<Hit> find(const QList<ChannelList> &groups, const QString &query);

} // namespace ChannelSearch
