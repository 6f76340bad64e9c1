/*
 * Converts a season to compact JSON text through JsonText and back from a parsed object, by its id
 * and name.
 */
#include "models/Season.h"

#include "tool/JsonText.h"

using namespace Qt::StringLiterals;

QString Season::toJson() const
{
    return JsonText::object({{u"id"_s, JsonText::quote(id)}, {u"name"_s, JsonText::quote(name)}});
}

Season Season::fromJson(const QJsonObject &object)
{
    return {object.value(u"id"_s).toString(), object.value(u"name"_s).toString()};
}
