#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One channel-list source kept by the user. `from` is "url" (url is the playlist's address)
// or "file" (url is the path of the program's private copy); any other value, the empty
// text included, is handled like "file".
struct MyChannelList final {
    QString name;
    QString url;
    QString from;

    bool isUrlSource() const { return from == QLatin1String("url"); }

    // Compact JSON text {"name":…,"url":…,"from":…}, keys in this order.
    QString toJson() const;

    // Each key as text; null, a missing key or any other type reads as "".
    static MyChannelList fromJson(const QJsonObject &object);

    // The source list as stored: a compact JSON array in list order, "[]" for none.
    static QString listToJson(const QList<MyChannelList> &sources);

    // Reads a stored source list; text that is not a JSON array gives none, elements that are
    // not objects are skipped.
    static QList<MyChannelList> listFromJson(const QString &text);

    bool operator==(const MyChannelList &) const = default;
};
