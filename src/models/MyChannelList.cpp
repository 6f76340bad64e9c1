/*
 * Serialises the user's channel-list sources to compact JSON text and back. listToJson and
 * listFromJson carry the whole stored source list, passing each element through toJson or
 * fromJson.
 */
#include "models/MyChannelList.h"

#include "tool/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

using namespace Qt::StringLiterals;

QString MyChannelList::toJson() const
{
    return JsonText::object({
        {u"name"_s, JsonText::quote(name)},
        {u"url"_s, JsonText::quote(url)},
        {u"from"_s, JsonText::quote(from)},
    });
}

MyChannelList MyChannelList::fromJson(const QJsonObject &object)
{
    // A missing "from" reads as "", which isUrlSource treats as a file source.
    return {object.value(u"name"_s).toString(), object.value(u"url"_s).toString(),
            object.value(u"from"_s).toString()};
}

QString MyChannelList::listToJson(const QList<MyChannelList> &sources)
{
    QStringList items;
    items.reserve(sources.size());
    for (const MyChannelList &s : sources)
        items.append(s.toJson());
    return JsonText::array(items);
}

QList<MyChannelList> MyChannelList::listFromJson(const QString &text)
{
    QList<MyChannelList> sources;
    // Text that is not valid JSON, or that holds an object rather than an array, yields an empty
    // array and so no sources.
    const QJsonArray items = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &item : items) {
        if (item.isObject())
            sources.append(fromJson(item.toObject()));
    }
    return sources;
}
