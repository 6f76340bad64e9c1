#pragma once

#include "models/Channel.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// One group of the active list: its name and its channels in playlist order.
struct ChannelList final {
    QString name;
    QList<Channel> channels;

    // Compact JSON text {"name":…,"channels":[…]}, keys in this order.
    QString toJson() const;

    // "name" as text (null or any other type reads as ""); each element of "channels" through
    // Channel::fromJson (a missing "channels" reads as none); channels without addresses are
    // dropped, other keys ignored.
    static ChannelList fromJson(const QJsonObject &object);

    // The active list as stored: a compact JSON array of groups, "[]" for none.
    static QString listToJson(const QList<ChannelList> &groups);

    // Reads a stored active list. Text that is not a JSON array gives no groups; elements that
    // are not objects are skipped.
    static QList<ChannelList> listFromJson(const QString &text);

    bool operator==(const ChannelList &) const = default;
};
