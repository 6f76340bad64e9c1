#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One channel of the active list: its name, the name of the group holding it and its
// alternative stream addresses in playlist order (the first is played first).
struct Channel final {
    QString name;
    QString group;
    QStringList urls;

    // Compact JSON text {"name":…,"group":…,"urls":"a,b"}: keys in this order, the
    // addresses joined by "," without spaces. When an address holds a comma itself, "urls"
    // is an array of the addresses instead ("urls":["a,1","b"]), so none is split.
    QString toJson() const;

    // "name" and "group" as text (null or any other type reads as ""). "urls" as an array
    // gives its texts as the addresses; otherwise it reads as text, missing or not text as "".
    // An empty text gives no addresses; any other is split at every "," and empty pieces
    // between commas are kept. Callers drop a channel whose address list is empty.
    static Channel fromJson(const QJsonObject &object);

    bool operator==(const Channel &) const = default;
};
