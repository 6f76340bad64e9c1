/*
 * Converts network folder sources to and from JSON through one table of key and member pointer, so
 * writing and reading use the same keys in the same order. Each absent text is written as null and
 * read back as absent, and any value that is not text also reads as absent.
 */
#include "models/NetworkFolder.h"

#include "tool/JsonText.h"

#include <QJsonValue>

namespace {

using Field = std::optional<QString> NetworkFolder::*;

struct KeyField {
    const char *key;
    Field field;
};

// The order here is the key order of the written object; adding a field to this table covers both
// directions.
constexpr KeyField kFields[] = {
    {"name", &NetworkFolder::name},         {"networkAddress", &NetworkFolder::networkAddress},
    {"path", &NetworkFolder::path},         {"userName", &NetworkFolder::userName},
    {"password", &NetworkFolder::password}, {"auth", &NetworkFolder::auth},
    {"protocol", &NetworkFolder::protocol}, {"userID", &NetworkFolder::userID},
    {"token", &NetworkFolder::token},       {"type", &NetworkFolder::type},
};

} // namespace

QString NetworkFolder::toJson() const
{
    std::vector<std::pair<QString, QString>> members;
    for (const auto &kf : kFields)
        members.emplace_back(QLatin1String(kf.key), JsonText::quoteOrNull(this->*kf.field));
    return JsonText::object(members);
}

NetworkFolder NetworkFolder::fromJson(const QJsonObject &object)
{
    NetworkFolder f;
    for (const auto &kf : kFields) {
        const auto v = object.value(QLatin1String(kf.key));
        if (v.isString())
            f.*kf.field = v.toString();
    }
    return f;
}

QString NetworkFolder::listToJson(const QList<NetworkFolder> &folders)
{
    QStringList items;
    items.reserve(folders.size());
    for (const NetworkFolder &f : folders)
        items.append(f.toJson());
    return JsonText::array(items);
}

// This takes an array that is already parsed, unlike the listFromJson of the channel lists, which
// parses text; elements that are not objects are skipped.
QList<NetworkFolder> NetworkFolder::listFromJson(const QJsonArray &array)
{
    QList<NetworkFolder> folders;
    for (const QJsonValue &item : array) {
        if (item.isObject())
            folders.append(fromJson(item.toObject()));
    }
    return folders;
}
