/*
 * Converts a person to compact JSON text through JsonText and back from a parsed object, key for
 * key.
 */
#include "models/People.h"

#include "tool/JsonText.h"

using namespace Qt::StringLiterals;

QString People::toJson() const
{
    return JsonText::object({
        {u"id"_s, JsonText::quote(id)},
        {u"name"_s, JsonText::quote(name)},
        {u"type"_s, JsonText::quote(type)},
        {u"primaryImageTag"_s, JsonText::quote(primaryImageTag)},
    });
}

People People::fromJson(const QJsonObject &object)
{
    // The brace order must match the struct's field order: id, name, type, primaryImageTag.
    return {object.value(u"id"_s).toString(), object.value(u"name"_s).toString(),
            object.value(u"type"_s).toString(), object.value(u"primaryImageTag"_s).toString()};
}
