/*
 * Writes a channel as compact JSON text and reads it back from a parsed object. The addresses are
 * stored either as one comma-joined text or as an array of texts, depending on whether any address
 * holds a comma, and fromJson accepts either shape of "urls".
 */
#include "models/Channel.h"

#include "tool/JsonText.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

using namespace Qt::StringLiterals;

QString Channel::toJson() const
{
    // The joined text cannot carry an address that holds a comma itself (query strings
    // often do): such a list is written as an array of texts instead.
    const bool commaInAddress = std::any_of(urls.cbegin(), urls.cend(),
                                            [](const QString &url) { return url.contains(u','); });
    // Example: {"a","b"} is stored as "a,b", while {"x?p=1,2","b"} is stored as ["x?p=1,2","b"],
    // so the inner comma is not split on reading.
    QString stored;
    if (commaInAddress) {
        QStringList quoted;
        quoted.reserve(urls.size());
        for (const QString &url : urls)
            quoted.append(JsonText::quote(url));
        stored = JsonText::array(quoted);
    } else {
        stored = JsonText::quote(urls.join(u','));
    }
    return JsonText::object({
        {u"name"_s, JsonText::quote(name)},
        {u"group"_s, JsonText::quote(group)},
        {u"urls"_s, stored},
    });
}

Channel Channel::fromJson(const QJsonObject &object)
{
    Channel c;
    c.name = object.value(u"name"_s).toString();
    c.group = object.value(u"group"_s).toString();
    const QJsonValue urls = object.value(u"urls"_s);
    // The array form is taken element by element; a non-text element reads as "" and is still kept
    // as an address.
    if (urls.isArray()) {
        const QJsonArray items = urls.toArray();
        c.urls.reserve(items.size());
        for (const QJsonValue &item : items)
            c.urls.append(item.toString());
        return c;
    }
    const QString joined = urls.toString();
    // Without this check, split would turn "" into one empty address, and a channel with no
    // addresses would slip past the callers' empty-list drop.
    if (!joined.isEmpty())
        c.urls = joined.split(u',');
    return c;
}
