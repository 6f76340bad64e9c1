/*
 * Writes a song as a JSON object of name and url and reads both back as text.
 */
#include "models/MusicItem.h"

#include "tool/JsonText.h"

using namespace Qt::StringLiterals;

QString MusicItem::toJson() const
{
    return JsonText::object({{u"name"_s, JsonText::quote(name)}, {u"url"_s, JsonText::quote(url)}});
}

MusicItem MusicItem::fromJson(const QJsonObject &object)
{
    return {object.value(u"name"_s).toString(), object.value(u"url"_s).toString()};
}
