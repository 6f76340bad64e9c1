/*
 * Writes an album as a three-key JSON object and reads it back; the key is spelled "auther" in
 * both directions, so stored data must use that spelling.
 */
#include "models/Music.h"

#include "tool/JsonText.h"

using namespace Qt::StringLiterals;

QString Music::toJson() const
{
    return JsonText::object({{u"name"_s, JsonText::quote(name)},
                             {u"image"_s, JsonText::quote(image)},
                             {u"auther"_s, JsonText::quote(auther)}});
}

Music Music::fromJson(const QJsonObject &object)
{
    return {object.value(u"name"_s).toString(), object.value(u"image"_s).toString(),
            object.value(u"auther"_s).toString()};
}
