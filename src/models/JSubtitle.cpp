/*
 * Writes a subtitle entry as a two-key JSON object and reads it back, with any non-text value
 * becoming empty text.
 */
#include "models/JSubtitle.h"

#include "tool/JsonText.h"

using namespace Qt::StringLiterals;

QString JSubtitle::toJson() const
{
    return JsonText::object({{u"displayTitle"_s, JsonText::quote(displayTitle)},
                             {u"url"_s, JsonText::quote(url)}});
}

JSubtitle JSubtitle::fromJson(const QJsonObject &object)
{
    return {object.value(u"displayTitle"_s).toString(), object.value(u"url"_s).toString()};
}
