/*
 * Serialises channel groups to compact JSON text and parses them back. listFromJson is the entry
 * point for the stored active list: it hands each group to fromJson, which hands each channel to
 * Channel::fromJson and keeps only channels that have addresses.
 */
#include "models/ChannelList.h"

#include "tool/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

using namespace Qt::StringLiterals;

QString ChannelList::toJson() const
{
    QStringList items;
    items.reserve(channels.size());
    for (const Channel &c : channels)
        items.append(c.toJson());
    return JsonText::object({
        {u"name"_s, JsonText::quote(name)},
        {u"channels"_s, JsonText::array(items)},
    });
}

ChannelList ChannelList::fromJson(const QJsonObject &object)
{
    ChannelList list;
    list.name = object.value(u"name"_s).toString();
    const QJsonArray items = object.value(u"channels"_s).toArray();
    list.channels.reserve(items.size());
    for (const QJsonValue &item : items) {
        // A non-object element gives an empty object here, which reads as a channel without
        // addresses and is dropped below.
        Channel c = Channel::fromJson(item.toObject());
        if (!c.urls.isEmpty())
            list.channels.append(std::move(c));
    }
    return list;
}

QString ChannelList::listToJson(const QList<ChannelList> &groups)
{
    QStringList items;
    items.reserve(groups.size());
    for (const ChannelList &g : groups)
        items.append(g.toJson());
    return JsonText::array(items);
}

QList<ChannelList> ChannelList::listFromJson(const QString &text)
{
    QList<ChannelList> groups;
    // Unparsable text, or a document whose top level is an object, gives an empty array() and so
    // no groups.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonArray items = doc.array();
    groups.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (item.isObject())
            groups.append(fromJson(item.toObject()));
    }
    return groups;
}
