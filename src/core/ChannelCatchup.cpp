/*
 * Reads a channel's catch-up from raw playlist attribute strings, each taken from the channel's
 * line first and the header's second, an empty string counting as absent. resolve picks the mode,
 * falls back to Shift when only older day counts exist, then fills source, days and correction,
 * keeping the defaults where a value is missing or invalid.
 */
#include "core/ChannelCatchup.h"

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString &firstOf(const QString &a, const QString &b)
{
    // Returns a reference to one of its arguments, so the result lives only as long as they do.
    return a.isEmpty() ? b : a;
}

// A whole number of days above zero, or nothing.
std::optional<int> daysIn(const QString &text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    // Trimmed first, so " 7 " gives 7, while "0", "-3" and "abc" give nothing.
    return ok && days > 0 ? std::optional<int>(days) : std::nullopt;
}

} // namespace

bool ChannelCatchup::Tags::isEmpty() const
{
    return catchup.isEmpty() && catchupType.isEmpty() && source.isEmpty() && days.isEmpty() && correction.isEmpty()
        && timeshift.isEmpty() && tvgRec.isEmpty();
}

ChannelCatchup::Mode ChannelCatchup::modeNamed(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == u"default"_s)
        return Mode::Default;
    if (v == u"append"_s)
        return Mode::Append;
    if (v == u"shift"_s)
        return Mode::Shift;
    if (v == u"flussonic"_s || v == u"flussonic-hls"_s)
        return Mode::Flussonic;
    if (v == u"flussonic-ts"_s || v == u"fs"_s)
        return Mode::FlussonicTs;
    if (v == u"xc"_s)
        return Mode::XtreamCodes;
    if (v == u"vod"_s)
        return Mode::Vod;
    return Mode::None;
}

QString ChannelCatchup::nameOf(Mode mode)
{
    switch (mode) {
    case Mode::None: return {};
    case Mode::Default: return u"default"_s;
    case Mode::Append: return u"append"_s;
    case Mode::Shift: return u"shift"_s;
    case Mode::Flussonic: return u"flussonic"_s;
    case Mode::FlussonicTs: return u"flussonic-ts"_s;
    case Mode::XtreamCodes: return u"xc"_s;
    case Mode::Vod: return u"vod"_s;
    }
    return {};
}

ChannelCatchup ChannelCatchup::resolve(const Tags &channel, const Tags &header)
{
    ChannelCatchup c;
    // catchup wins over catchup-type at each level, and any channel mode overrides the header's.
    const QString &channelMode = firstOf(channel.catchup, channel.catchupType);
    const QString &headerMode = firstOf(header.catchup, header.catchupType);
    c.mode = modeNamed(firstOf(channelMode, headerMode));
    // Only the channel's own timeshift and tvg-rec count, timeshift first.
    const std::optional<int> legacyDays = daysIn(channel.timeshift) ? daysIn(channel.timeshift) : daysIn(channel.tvgRec);
    if (c.mode == Mode::None && legacyDays)
        c.mode = Mode::Shift;
    if (c.mode == Mode::None)
        return {};

    c.source = firstOf(channel.source, header.source).trimmed();
    // Without any days in the list, Vod gets 0 and other modes the older counts, else the member
    // default stays.
    if (const std::optional<int> days = daysIn(firstOf(channel.days, header.days)))
        c.days = *days;
    else if (c.mode == Mode::Vod)
        c.days = 0;
    else if (legacyDays)
        c.days = *legacyDays;
    bool ok = false;
    const double correction = firstOf(channel.correction, header.correction).trimmed().toDouble(&ok);
    // Only a finite number within 48 hours either way is kept; anything else leaves 0.
    if (ok && std::isfinite(correction) && std::abs(correction) <= 48)
        c.correctionHours = correction;
    return c;
}
