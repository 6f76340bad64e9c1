#pragma once

#include "models/ChannelList.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// Turns a channel-list text (m3u or plain "name,address" / "name,group,address" lines, either
// optionally sealed behind "#tm3ut#,") into groups of channels. Pure functions, any thread.
class PlaylistParser final {
public:
    // Group of channels whose line names none: "未分组" for Chinese, "Undefined Group" otherwise.
    static QString defaultGroupName(bool chinese);

    // The groups of the text, in order of first appearance, each with its channels in order of
    // first appearance; a channel listed again under the same group and name gains the
    // further addresses in line order. Groups are never empty, channels never have an empty
    // name or first address. An unreadable sealed text or a text without channels gives an
    // empty list. The text itself is not changed.
    static QList<ChannelList> _getChannels(const QString &text, const QString &defaultGroupName);

    // The compact JSON text of a parse result, as stored for the active list; "[]" for none.
    static QString toJson(const QList<ChannelList> &groups);

    // toJson(_getChannels(text)) in one step, as the active list is stored; "" when the text
    // gives no channels.
    static QString storedJson(const QString &text, const QString &defaultGroupName);

    // toJson(_getChannels(text)) for a text given as valid UTF-8, handed to write in pieces
    // (at most one group each), without building the groups: a long list costs little more
    // memory than its own bytes.
    static void writeJson(QByteArrayView utf8, const QString &defaultGroupName,
                          const std::function<void(QByteArrayView)> &write);

    // The text a parse reads: utf8 itself, or the list sealed in it (unsealed into store,
    // empty when unreadable).
    static QByteArrayView readable(QByteArrayView utf8, QByteArray &store);

    PlaylistParser() = delete;
};
