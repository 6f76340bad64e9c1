/*
 * Turns a channel's catch-up settings and live address into an archive address. Options after the
 * first "|" are split off the live address, templateFor picks or derives a template from the rest
 * by mode, build checks the programme against now and the channel's days, and fill replaces each
 * {…} or ${…} placeholder through valueOf with numbers or dates worked out from start, duration
 * and now. Plain braces take single letters Y m d H M S and some extra names; dollar forms take
 * runs like yyyy and MM. The options are appended again at the end unless a whole-address template
 * brings its own.
 */
#include "core/CatchupAddress.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Seconds in a day, multiplied by the channel's days to get the oldest allowed start.
constexpr qint64 kDay = 86400;
// One hour, assumed when a programme's stop is not after its start.
constexpr qint64 kUnknownDuration = 3600;
// A programme that began less than this long ago is watched live.
constexpr qint64 kLiveMargin = 5;

QDateTime dateOf(qint64 secs, bool utc)
{
    // Without UTC the moment is shown in the system's time zone.
    return utc ? QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()) : QDateTime::fromSecsSinceEpoch(secs);
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

// Y m d H M S stand for the fields (four-digit year, the others two digits); the rest stays.
QString letterFormat(QStringView pattern, const QDateTime &t)
{
    const QDate date = t.date();
    const QTime time = t.time();
    QString out;
    for (const QChar c : pattern) {
        switch (c.unicode()) {
        // The year is padded to four digits, so year 987 prints as 0987.
        case 'Y': out += QString::number(date.year()).rightJustified(4, u'0'); break;
        case 'm': out += twoDigits(date.month()); break;
        case 'd': out += twoDigits(date.day()); break;
        case 'H': out += twoDigits(time.hour()); break;
        case 'M': out += twoDigits(time.minute()); break;
        case 'S': out += twoDigits(time.second()); break;
        default: out += c;
        }
    }
    return out;
}

// A pattern of runs of yyyy/yy, MM, dd, HH, mm, ss (a single letter: no leading zero); other
// characters stay.
QString javaFormat(QStringView pattern, const QDateTime &t)
{
    const QDate date = t.date();
    const QTime time = t.time();
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        // Counting the run of equal letters makes "MM" one field; month 3 prints "3" for "M" and
        // "03" for "MM", and a two-letter year keeps only its last two digits.
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        int value = -1;
        switch (c.unicode()) {
        case 'y': value = run == 2 ? date.year() % 100 : date.year(); break;
        case 'M': value = date.month(); break;
        case 'd': value = date.day(); break;
        case 'H': value = time.hour(); break;
        case 'm': value = time.minute(); break;
        case 's': value = time.second(); break;
        default: break;
        }
        // Letters that are not fields are copied along with their whole run.
        if (value < 0)
            out += pattern.sliced(i, run);
        else
            out += QString::number(value).rightJustified(run, u'0');
        i += run;
    }
    return out;
}

// Values a template can name, all in seconds.
struct Values {
    qint64 s = 0;
    qint64 d = 0;
    qint64 n = 0;
    // A reference: a Values must not outlive the string it was built from, which fill keeps alive
    // for the whole call.
    const QString &catchupId;
};

// "X" of "{name:X}": a whole number above zero.
std::optional<qint64> divisor(QStringView text)
{
    bool ok = false;
    const qint64 x = text.toLongLong(&ok);
    // Zero, negatives and non-numbers give nothing, so the divisions in valueOf never divide by
    // zero; the placeholder then stays as written.
    return ok && x > 0 ? std::optional<qint64>(x) : std::nullopt;
}

// The moment a name stands for: start, end or now.
std::optional<qint64> momentNamed(QStringView name, bool dollar, const Values &v)
{
    // Dollar forms know only start, end, now and timestamp; plain braces also take utc, utcend and
    // lutc.
    if (dollar ? name == u"start" : (name == u"utc" || name == u"start"))
        return v.s;
    if (dollar ? name == u"end" : (name == u"utcend" || name == u"end"))
        return v.s + v.d;
    if (dollar ? (name == u"now" || name == u"timestamp")
               : (name == u"lutc" || name == u"now" || name == u"timestamp"))
        return v.n;
    return std::nullopt;
}

// The "(b)…"/"(e)…" forms: the programme's begin or end, Unix seconds for "timestamp", else a
// date pattern in local time ("|UTC" or ":utc" at the end: UTC).
std::optional<QString> beginEnd(QStringView body, bool dollar, const Values &v)
{
    const bool begin = body.startsWith(u"(b)");
    if (!begin && !body.startsWith(u"(e)"))
        return std::nullopt;
    const qint64 t = begin ? v.s : v.s + v.d;
    // Drops the three characters of "(b)" or "(e)".
    QStringView pattern = body.sliced(3);
    if (pattern == u"timestamp")
        return QString::number(t);
    bool utc = false;
    // Any of these suffixes at the end is chopped and switches the date to UTC.
    for (const QStringView suffix : {u"|UTC", u":utc", u"|utc", u":UTC"}) {
        if (pattern.endsWith(suffix)) {
            pattern.chop(suffix.size());
            utc = true;
        }
    }
    return dollar ? javaFormat(pattern, dateOf(t, utc)) : letterFormat(pattern, dateOf(t, utc));
}

// The text a placeholder stands for; nothing when it is not one (it then stays as written).
std::optional<QString> valueOf(QStringView body, bool dollar, const Values &v)
{
    // Bare names are tried first, so "{start}" gives Unix seconds before the colon forms are
    // considered.
    if (std::optional<qint64> t = momentNamed(body, dollar, v))
        return QString::number(*t);
    if (body == u"duration")
        return QString::number(v.d);
    // Now minus start, e.g. start 1000 and now 1600 give 600; it is negative for a start after
    // now.
    if (body == u"offset")
        return QString::number(v.n - v.s);
    if (!dollar && body == u"catchup-id")
        return v.catchupId;
    if (std::optional<QString> text = beginEnd(body, dollar, v))
        return text;
    // colon > 0 keeps a body beginning with ":" from being split into an empty name.
    if (const qsizetype colon = body.indexOf(u':'); colon > 0) {
        const QStringView name = body.first(colon);
        const QStringView arg = body.sliced(colon + 1);
        if (!dollar && name == u"duration") {
            // Whole units, truncated: a duration of 3599 with ":60" gives 59.
            if (const std::optional<qint64> x = divisor(arg))
                return QString::number(v.d / *x);
            return std::nullopt;
        }
        if (!dollar && name == u"offset") {
            if (const std::optional<qint64> x = divisor(arg))
                return QString::number(std::max<qint64>(0, (v.n - v.s) / *x));
            return std::nullopt;
        }
        if (const std::optional<qint64> t = momentNamed(name, dollar, v))
            return letterFormat(arg, dateOf(*t, false));
        return std::nullopt;
    }
    // A lone plain letter formats the start.
    if (!dollar && body.size() == 1 && QStringView(u"YmdHMS").contains(body[0]))
        return letterFormat(body, dateOf(v.s, false));
    if (dollar) {
        // A lone dollar field such as "${MM}" formats the start.
        static const QStringView fields[] = {u"yyyy", u"MM", u"dd", u"HH", u"mm", u"ss"};
        if (std::find(std::begin(fields), std::end(fields), body) != std::end(fields))
            return javaFormat(body, dateOf(v.s, false));
    }
    return std::nullopt;
}

struct Split {
    QString base;
    QString options;   // after "|", without it
};

Split splitOptions(const QString &url)
{
    // Only the first "|" splits; any later "|" stays inside options.
    const qsizetype bar = url.indexOf(u'|');
    if (bar < 0)
        return {url, {}};
    return {url.first(bar), url.sliced(bar + 1)};
}

QString withOptions(const QString &url, const QString &options)
{
    // No trailing "|" is added when there are no options.
    return options.isEmpty() ? url : url + u'|' + options;
}

// The archive template of a flussonic live address; "" when the address is not one.
QString flussonicTemplate(const QString &live, bool ts)
{
    // Captures host, directory, stream name, kind and query; a query counts only when it contains
    // "=". A name of "index" is dropped, so …/ch/index.m3u8 gives
    // …/ch/timeshift_rel-{offset:1}.m3u8, while …/ch/mono.m3u8 gives
    // …/ch/mono-timeshift_rel-{offset:1}.m3u8.
    static const QRegularExpression named(uR"(^(https?://[^/]+)/(.*)/([^/]*)(mpegts|\.m3u8)(\?.+=.+)?$)"_s);
    // Any other address loses its last path segment, keeps its query, and takes the TS or HLS form
    // chosen by ts.
    static const QRegularExpression other(uR"(^(https?://[^/]+)/(.*)/([^\?]*)(\?.+=.+)?$)"_s);
    if (const QRegularExpressionMatch m = named.match(live); m.hasMatch()) {
        const QString head = m.captured(1) + u'/' + m.captured(2) + u'/';
        const QString query = m.captured(5);
        if (m.captured(4) == u"mpegts"_s)
            return head + u"timeshift_abs-${start}.ts"_s + query;
        if (m.captured(3) == u"index"_s)
            return head + u"timeshift_rel-{offset:1}.m3u8"_s + query;
        return head + m.captured(3) + u"-timeshift_rel-{offset:1}.m3u8"_s + query;
    }
    if (const QRegularExpressionMatch m = other.match(live); m.hasMatch()) {
        const QString head = m.captured(1) + u'/' + m.captured(2) + u'/';
        return head + (ts ? u"timeshift_abs-${start}.ts"_s : u"timeshift_rel-{offset:1}.m3u8"_s) + m.captured(4);
    }
    return {};
}

QString xtreamTemplate(const QString &live)
{
    // Host, an optional "live/", two path segments, a stream name without dots, and an optional
    // ".m3u" or ".m3u8".
    static const QRegularExpression xc(uR"(^(https?://[^/]+)/(?:live/)?([^/]+)/([^/]+)/([^/\.]+)(\.m3u8?)?$)"_s);
    const QRegularExpressionMatch m = xc.match(live);
    if (!m.hasMatch())
        return {};
    // An address without an extension is given ".ts".
    const QString ext = m.captured(5).isEmpty() ? u".ts"_s : m.captured(5);
    return m.captured(1) + u"/timeshift/"_s + m.captured(2) + u'/' + m.captured(3)
        + u"/{duration:60}/{Y}-{m}-{d}:{H}-{M}/"_s + m.captured(4) + ext;
}

struct Template {
    QString text;             // "" when it cannot be built
    bool whole = false;       // the source is the whole address: its own "|" options win
};

Template templateFor(const ChannelCatchup &c, const QString &base)
{
    using Mode = ChannelCatchup::Mode;
    switch (c.mode) {
    case Mode::None: return {};
    case Mode::Default:
        if (c.source.isEmpty())
            return {};
        // A bare query ("?playseek=…") can only mean one on the live address.
        if (c.source.startsWith(u'?') || c.source.startsWith(u'&'))
            return {base + c.source};
        // The source is taken as the whole address, so its own options win in build.
        return {c.source, true};
    case Mode::Append:
        return {c.source.isEmpty() ? QString() : base + c.source};
    case Mode::Shift:
        // Joins with "&" when the live address already has a query, else with "?".
        return {base + (base.contains(u'?') ? u"&"_s : u"?"_s) + u"utc={utc}&lutc={lutc}"_s};
    case Mode::Flussonic: return {flussonicTemplate(base, false)};
    case Mode::FlussonicTs: return {flussonicTemplate(base, true)};
    case Mode::XtreamCodes: return {xtreamTemplate(base)};
    case Mode::Vod: {
        // With no source the archive address is the programme's catchup-id itself.
        const QString source = c.source.isEmpty() ? u"{catchup-id}"_s : c.source;
        return {source, true};
    }
    }
    return {};
}

} // namespace

QString CatchupAddress::fill(const QString &text, qint64 s, qint64 d, qint64 n, const QString &catchupId)
{
    // Finds each "{", then the next "}" after it; there is no nesting, so "{a{b}" is one
    // placeholder with body "a{b". A "$" just before the brace makes the dollar form and is
    // replaced along with it. Unknown placeholders and an unclosed brace stay exactly as written,
    // e.g. "x${start}" with s 100 gives "x100".
    const Values v{s, d, n, catchupId};
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        // open > 0 keeps a brace at the very start from reading before the text.
        const bool dollar = open > 0 && text[open - 1] == u'$';
        const qsizetype from = dollar ? open - 1 : open;
        const std::optional<QString> value = valueOf(QStringView(text).sliced(open + 1, close - open - 1), dollar, v);
        out += QStringView(text).sliced(i, from - i);
        out += value ? *value : QStringView(text).sliced(from, close + 1 - from).toString();
        i = close + 1;
    }
    out += QStringView(text).sliced(i);
    return out;
}

bool CatchupAddress::canBuild(const ChannelCatchup &catchup, const QString &liveUrl)
{
    // Checks only that a template can be built, not the programme's timing.
    return !templateFor(catchup, splitOptions(liveUrl.trimmed()).base).text.isEmpty();
}

CatchupAddress::Result CatchupAddress::build(const ChannelCatchup &catchup, const QString &liveUrl,
                                             const Programme &programme, qint64 now, qint64 at)
{
    if (!catchup.enabled())
        return {{}, Refusal::NoCatchup};
    const Split live = splitOptions(liveUrl.trimmed());
    const Template t = templateFor(catchup, live.base);
    if (t.text.isEmpty())
        return {{}, Refusal::NotRecognised};

    // Vod with no day limit skips all timing checks, including the live shortcut.
    const bool unlimited = catchup.mode == ChannelCatchup::Mode::Vod && catchup.days <= 0;
    if (!unlimited) {
        // A start at least five seconds ahead is refused; one less than five seconds ahead passes.
        if (programme.start >= now + kLiveMargin)
            return {{}, Refusal::NotStarted};
        // With 5 days, any start more than 432000 seconds before now is refused.
        if (programme.start < now - qint64(catchup.days) * kDay)
            return {{}, Refusal::OutsideDays};
        // A programme that started within the last five seconds, with no seek, plays the live
        // address with its own options.
        if (programme.start > now - kLiveMargin && at <= 0)
            return {withOptions(fill(live.base, now, 0, now, programme.catchupId), live.options)};
    }
    // Checked after the live shortcut, so the live address never needs a catchup-id.
    if (t.text.contains(u"{catchup-id}") && programme.catchupId.isEmpty())
        return {{}, Refusal::NoCatchupId};

    qint64 duration = programme.stop > programme.start ? programme.stop - programme.start : kUnknownDuration;
    // A programme still on is cut at now: start now-600 and stop now+1200 give 600.
    if (programme.start < now && programme.start + duration > now)
        duration = now - programme.start;
    // The seek stays inside the archive: with duration 600, at 900 becomes 599, and a negative at
    // becomes 0.
    at = std::clamp<qint64>(at, 0, std::max<qint64>(0, duration - 1));
    // The correction is rounded to whole seconds (1.5 h is 5400) and subtracted; the seek moves
    // start forward and shortens the duration, so start 10000, at 120 and duration 600 give s
    // 10120 and d 480.
    const qint64 s = programme.start - qint64(std::llround(catchup.correctionHours * 3600)) + at;
    const QString url = fill(t.text, s, duration - at, now, programme.catchupId);
    // A whole-address template that already has "|" keeps its own options; every other result gets
    // the live address's options.
    return {t.whole && url.contains(u'|') ? url : withOptions(url, live.options)};
}

bool CatchupAddress::rebuildsOnSeek(ChannelCatchup::Mode mode)
{
    using Mode = ChannelCatchup::Mode;
    return mode == Mode::Shift || mode == Mode::Flussonic || mode == Mode::FlussonicTs || mode == Mode::XtreamCodes;
}

QString CatchupAddress::reasonText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: return {};
    case Refusal::NoCatchup: return u"the channel has no catch-up"_s;
    case Refusal::NotRecognised: return u"its catch-up mode cannot build an archive address from its live address"_s;
    case Refusal::NotStarted: return u"the programme has not started yet"_s;
    case Refusal::OutsideDays: return u"the programme started before the channel's catch-up days"_s;
    case Refusal::NoCatchupId: return u"the programme has no catchup-id"_s;
    }
    return {};
}
