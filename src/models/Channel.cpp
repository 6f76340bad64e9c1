#include "models/Channel.h"

#include "tool/JsonText.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

QString Channel::toJson() const
{
    return JsonText::object({
        {u"name"_s, JsonText::quote(name)},
        {u"group"_s, JsonText::quote(group)},
        {u"urls"_s, JsonText::quote(urls.join(u','))},
    });
}

Channel Channel::fromJson(const QJsonObject &object)
{
    Channel c;
    c.name = object.value(u"name"_s).toString();
    c.group = object.value(u"group"_s).toString();
    const QString joined = object.value(u"urls"_s).toString();
    if (!joined.isEmpty())
        c.urls = joined.split(u',');
    return c;
}
