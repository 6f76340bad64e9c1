/*
 * Converts an Item to compact JSON text and back. Reading walks the kTexts table of key and member
 * pointer, while writing names each member in turn so that people, subtitles and the numbers fall
 * in their places among the texts. arrayOf and listOf handle the nested lists through each
 * record's own toJson and fromJson.
 */
#include "models/Item.h"

#include "tool/JsonText.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using Text = std::optional<QString> Item::*;

struct KeyText {
    const char *key;
    Text field;
};

// Only fromJson uses this table; toJson spells its keys out itself, so a new text field must be
// added in both places.
constexpr KeyText kTexts[] = {
    {"id", &Item::id},
    {"type", &Item::type},
    {"name", &Item::name},
    {"image", &Item::image},
    {"backImage", &Item::backImage},
    {"year", &Item::year},
    {"area", &Item::area},
    {"genres", &Item::genres},
    {"director", &Item::director},
    {"actors", &Item::actors},
    {"intro", &Item::intro},
    {"seriesName", &Item::seriesName},
    {"seriesId", &Item::seriesId},
    {"seasonName", &Item::seasonName},
    {"seasonId", &Item::seasonId},
    {"mediaSourceId", &Item::mediaSourceId},
    {"url", &Item::url},
};

// Joins each record's own JSON text into one array; an empty list gives "[]".
template<typename Record>
QString arrayOf(const QList<Record> &records)
{
    QStringList items;
    items.reserve(records.size());
    for (const Record &r : records)
        items.append(r.toJson());
    return JsonText::array(items);
}

template<typename Record>
QList<Record> listOf(const QJsonValue &value)
{
    QList<Record> records;
    // A missing or non-array value reads as an empty array, so it gives no records.
    const QJsonArray items = value.toArray();
    for (const QJsonValue &item : items) {
        if (item.isObject())
            records.append(Record::fromJson(item.toObject()));
    }
    return records;
}

} // namespace

QString Item::toJson() const
{
    std::vector<std::pair<QString, QString>> members;
    // Absent texts are written as null, so fromJson reads them back as absent rather than as empty
    // text.
    auto text = [&](const char *key, Text field) {
        members.emplace_back(QLatin1String(key), JsonText::quoteOrNull(this->*field));
    };
    text("id", &Item::id);
    text("type", &Item::type);
    text("name", &Item::name);
    text("image", &Item::image);
    text("backImage", &Item::backImage);
    text("year", &Item::year);
    text("area", &Item::area);
    text("genres", &Item::genres);
    text("director", &Item::director);
    text("actors", &Item::actors);
    text("intro", &Item::intro);
    members.emplace_back(u"people"_s, arrayOf(people));
    text("seriesName", &Item::seriesName);
    text("seriesId", &Item::seriesId);
    text("seasonName", &Item::seasonName);
    text("seasonId", &Item::seasonId);
    members.emplace_back(u"indexNumber"_s, QString::number(indexNumber));
    text("mediaSourceId", &Item::mediaSourceId);
    text("url", &Item::url);
    members.emplace_back(u"subtitles"_s, arrayOf(subtitles));
    // Ticks are written as a whole integer and read back with toInteger as a 64-bit value.
    members.emplace_back(u"playbackPositionTicks"_s, QString::number(playbackPositionTicks));
    // JSON has no NaN or infinity.
    const double fraction = std::isfinite(playedFraction) ? playedFraction : 0;
    // Writes the shortest form that reads back to the same double, e.g. 0.25 as "0.25"; a NaN or
    // infinite fraction has already become 0.
    members.emplace_back(u"playedFraction"_s,
                         QString::number(fraction, 'g', QLocale::FloatingPointShortest));
    members.emplace_back(u"played"_s, played ? u"true"_s : u"false"_s);
    members.emplace_back(u"unplayedCount"_s, QString::number(unplayedCount));
    return JsonText::object(members);
}

Item Item::fromJson(const QJsonObject &object)
{
    Item item;
    for (const auto &kt : kTexts) {
        const QJsonValue v = object.value(QLatin1String(kt.key));
        if (v.isString())
            item.*kt.field = v.toString();
    }
    item.people = listOf<People>(object.value(u"people"_s));
    item.subtitles = listOf<JSubtitle>(object.value(u"subtitles"_s));
    // A missing value, a non-number or a number that is not whole reads as 0.
    item.indexNumber = object.value(u"indexNumber"_s).toInt();
    item.playbackPositionTicks = object.value(u"playbackPositionTicks"_s).toInteger();
    item.playedFraction = object.value(u"playedFraction"_s).toDouble();
    // Only a JSON true gives true; the text "true" reads as false.
    item.played = object.value(u"played"_s).toBool();
    item.unplayedCount = object.value(u"unplayedCount"_s).toInt();
    return item;
}
