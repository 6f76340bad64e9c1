/*
 * Turns the media server's JSON replies into the Item, Page, Season, MediaSource and PlaybackInfo
 * values the pages use. Small helpers read a key only when it has the expected JSON type, so a
 * missing or mistyped value becomes empty, zero or nullopt and never the text "null". Numbers are
 * clamped to fixed ranges. hasUnsafeId() searches a whole reply for ids that could leave a path
 * segment. The fuzz entry at the end runs every reader on arbitrary bytes and aborts when a result
 * breaks these ranges.
 */
#include "core/MediaItemReader.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace MediaItemReader {

namespace {

std::optional<QString> text(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    // nullopt when the key is absent or not a string, so callers can tell missing text from empty
    // text.
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

QString textOrEmpty(const QJsonObject &o, QLatin1StringView key)
{
    return text(o, key).value_or(QString());
}

qint64 integer(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    // Only JSON numbers count; strings, booleans, null and absent keys all read as 0.
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // Beyond what a 64-bit integer holds: no sensible position or number.
    if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
        return 0;
    // toInteger gives the exact value of a whole number; a fractional one falls back to the
    // truncating cast, so 3.7 gives 3.
    return v.toInteger(qint64(d));
}

// "ProductionYear" in decimal, or "" (never the word null).
QString year(const QJsonObject &o)
{
    const QJsonValue v = o.value("ProductionYear"_L1);
    // A year given as a string or null gives empty text.
    return v.isDouble() ? QString::number(integer(o, "ProductionYear"_L1)) : QString();
}

std::optional<QString> primaryImage(const QJsonObject &o)
{
    return text(o.value("ImageTags"_L1).toObject(), "Primary"_L1);
}

QJsonArray entries(const QJsonObject &reply)
{
    return reply.value("Items"_L1).toArray();
}

int totalOf(const QJsonObject &reply)
{
    const QJsonValue v = reply.value("TotalRecordCount"_L1);
    // An absent or non-numeric total reads as -1; any other total is clamped into int range before
    // the cast, so a huge total cannot overflow it.
    return v.isDouble() ? int(std::clamp(v.toDouble(), -1.0, 2147483647.0)) : -1;
}

// The watched mark and, for a series or season, the count of episodes not watched.
void readMarks(const QJsonObject &o, Item &item)
{
    const QJsonObject user = o.value("UserData"_L1).toObject();
    item.played = user.value("Played"_L1).toBool();
    // A negative or oversized count is held between 0 and 1000000.
    item.unplayedCount = int(std::clamp<qint64>(integer(user, "UnplayedItemCount"_L1), 0, 1000000));
}

// A library or favourites entry as the poster grid shows it; nothing for other kinds.
std::optional<Item> posterOf(const QJsonObject &o)
{
    const std::optional<QString> type = text(o, "Type"_L1);
    Item item;
    // Movies and series stand for themselves and carry their watched marks; any type other than
    // these and episodes is skipped.
    if (type == u"Movie"_s || type == u"Series"_s) {
        item.id = text(o, "Id"_L1);
        item.type = type;
        item.name = text(o, "Name"_L1);
        item.image = primaryImage(o);
        readMarks(o, item);
    } else if (type == u"Episode"_s) {
        // An episode stands for its series.
        item.id = text(o, "SeriesId"_L1);
        item.type = type;
        item.name = text(o, "SeriesName"_L1);
        // The series' own tag stands in as the image; the episode's watched marks are not read.
        item.image = text(o, "SeriesPrimaryImageTag"_L1);
    } else {
        return std::nullopt;
    }
    item.backImage = QString();
    item.year = year(o);
    return item;
}

Item resumeOf(const QJsonObject &o)
{
    Item item;
    item.id = text(o, "Id"_L1);
    item.type = text(o, "Type"_L1);
    item.name = text(o, "Name"_L1);
    item.image = primaryImage(o);
    const QJsonArray backdrops = o.value("BackdropImageTags"_L1).toArray();
    item.backImage = backdrops.isEmpty() ? QString() : backdrops.at(0).toString();
    item.year = year(o);
    item.seriesName = textOrEmpty(o, "SeriesName"_L1);
    item.seriesId = textOrEmpty(o, "SeriesId"_L1);
    item.seasonName = textOrEmpty(o, "SeasonName"_L1);
    item.seasonId = textOrEmpty(o, "SeasonId"_L1);
    item.indexNumber = int(std::clamp<qint64>(integer(o, "IndexNumber"_L1), 0, 1000000));
    const QJsonObject user = o.value("UserData"_L1).toObject();
    item.playbackPositionTicks = std::max<qint64>(0, integer(user, "PlaybackPositionTicks"_L1));
    // An absent percentage reads as 0, and 150 is held to 1.
    const double percent = user.value("PlayedPercentage"_L1).toDouble();
    item.playedFraction = std::isfinite(percent) ? std::clamp(percent / 100, 0.0, 1.0) : 0;
    readMarks(o, item);
    // For a resumed episode, the card shows the series name as its title and the episode's name in
    // the year line.
    if (item.type == u"Episode"_s) {
        item.name = item.seriesName;
        item.year = textOrEmpty(o, "Name"_L1);
    }
    return item;
}

} // namespace

QList<Item> homeTabs(const QJsonObject &reply)
{
    const QJsonArray views = entries(reply);
    if (views.isEmpty())
        return {};
    // Builds a tab whose id and type are both the kind, named by its translated label.
    auto pseudo = [](const QString &kind, const char *name) {
        Item tab;
        tab.id = kind;
        tab.type = kind;
        tab.name = QCoreApplication::translate("MovieHomePage", name);
        return tab;
    };
    // Favorites and Resume always come first, at indexes 0 and 1, followed by the movie and TV
    // libraries in server order.
    QList<Item> tabs{pseudo(u"favorite"_s, QT_TRANSLATE_NOOP("MovieHomePage", "Favorites")),
                      pseudo(u"resume"_s, QT_TRANSLATE_NOOP("MovieHomePage", "Resume"))};
    for (const QJsonValue &v : views) {
        const QJsonObject o = v.toObject();
        const std::optional<QString> kind = text(o, "CollectionType"_L1);
        // Libraries of any other collection type, or with none, get no tab.
        if (kind != u"movies"_s && kind != u"tvshows"_s)
            continue;
        Item tab;
        tab.id = text(o, "Id"_L1);
        tab.type = kind;
        tab.name = text(o, "Name"_L1);
        tabs.append(tab);
    }
    return tabs;
}

int firstTab(qsizetype tabCount)
{
    // Index 2 is the first library tab when one exists; with only the two fixed tabs, Favorites is
    // chosen.
    return tabCount > 2 ? 2 : 0;
}

Page gridPage(const QJsonObject &reply)
{
    const QJsonArray list = entries(reply);
    // entries counts every raw entry, skipped ones included, so items.size() never exceeds it.
    Page page{{}, int(list.size()), totalOf(reply)};
    for (const QJsonValue &v : list) {
        if (auto item = posterOf(v.toObject()))
            page.items.append(std::move(*item));
    }
    return page;
}

Page resumeList(const QJsonObject &reply)
{
    const QJsonArray list = entries(reply);
    Page page{{}, int(list.size()), totalOf(reply)};
    for (const QJsonValue &v : list)
        page.items.append(resumeOf(v.toObject()));
    return page;
}

QList<Item> episodes(const QJsonObject &reply)
{
    QList<Item> list;
    for (const QJsonValue &v : entries(reply)) {
        const QJsonObject o = v.toObject();
        Item item;
        item.id = text(o, "Id"_L1);
        item.name = text(o, "Name"_L1);
        item.type = text(o, "Type"_L1);
        item.seriesId = text(o, "SeriesId"_L1);
        item.seriesName = text(o, "SeriesName"_L1);
        item.seasonId = text(o, "SeasonId"_L1);
        item.seasonName = text(o, "SeasonName"_L1);
        item.image = primaryImage(o);
        item.indexNumber = int(std::clamp<qint64>(integer(o, "IndexNumber"_L1), 0, 1000000));
        item.playbackPositionTicks =
            std::max<qint64>(0, integer(o.value("UserData"_L1).toObject(), "PlaybackPositionTicks"_L1));
        readMarks(o, item);
        list.append(item);
    }
    return list;
}

QList<Season> seasons(const QJsonObject &reply)
{
    QList<Season> list;
    for (const QJsonValue &v : entries(reply)) {
        const QJsonObject o = v.toObject();
        if (auto id = text(o, "Id"_L1))
            list.append({*id, textOrEmpty(o, "Name"_L1)});
    }
    return list;
}

Page searchResults(const QJsonObject &reply)
{
    const QJsonArray list = entries(reply);
    Page page{{}, int(list.size()), totalOf(reply)};
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        Item item;
        item.id = text(o, "Id"_L1);
        item.type = text(o, "Type"_L1);
        item.name = text(o, "Name"_L1);
        item.image = primaryImage(o);
        item.backImage = QString();
        item.year = year(o);
        page.items.append(item);
    }
    return page;
}

void readDetails(const QJsonObject &reply, Item &item)
{
    item.intro = text(reply, "Overview"_L1);
    item.area = joined(reply.value("ProductionLocations"_L1));
    item.genres = joined(reply.value("Genres"_L1));
    item.people.clear();
    std::optional<QString> director;
    QString actors;
    for (const QJsonValue &v : reply.value("People"_L1).toArray()) {
        const QJsonObject o = v.toObject();
        const std::optional<QString> name = text(o, "Name"_L1);
        const std::optional<QString> type = text(o, "Type"_L1);
        if (!name || !type)
            continue;
        // Only the first eight people with both a name and a type are kept.
        if (item.people.size() < 8)
            item.people.append({textOrEmpty(o, "Id"_L1), *name, *type, textOrEmpty(o, "PrimaryImageTag"_L1)});
        if (*type == u"Director"_s && !director)
            director = name;
        // Once the text holds a comma, no more actors are added: after "A" and then "A,B" a third
        // is skipped, and a single name containing a comma stops the list at that name.
        if (*type == u"Actor"_s && !actors.contains(u',')) {
            if (actors.isEmpty())
                actors = *name;
            else
                actors += u',' + *name;
        }
    }
    item.director = director;
    item.actors = actors;
    const auto source = firstMediaSource(reply);
    // An item with no usable first media source gets an empty id.
    item.mediaSourceId = source ? source->id : QString();
    item.playbackPositionTicks =
        std::max<qint64>(0, integer(reply.value("UserData"_L1).toObject(), "PlaybackPositionTicks"_L1));
    readMarks(reply, item);
}

Item detailOf(const QJsonObject &reply)
{
    Item item;
    item.id = text(reply, "Id"_L1);
    item.type = text(reply, "Type"_L1);
    item.name = text(reply, "Name"_L1);
    item.image = primaryImage(reply);
    item.year = year(reply);
    readDetails(reply, item);
    return item;
}

bool isFavorite(const QJsonObject &reply)
{
    return reply.value("UserData"_L1).toObject().value("IsFavorite"_L1).toBool();
}

std::optional<MediaSource> firstMediaSource(const QJsonObject &reply)
{
    const QJsonArray sources = reply.value("MediaSources"_L1).toArray();
    // Only the first source is read, and only when it is an object.
    if (sources.isEmpty() || !sources.first().isObject())
        return std::nullopt;
    const QJsonObject first = sources.first().toObject();
    MediaSource source{textOrEmpty(first, "Id"_L1), {}};
    for (const QJsonValue &v : first.value("MediaStreams"_L1).toArray()) {
        const QJsonObject s = v.toObject();
        // Only external subtitle streams are listed, and of those only the ones with a numeric
        // index.
        if (text(s, "Type"_L1) != u"Subtitle"_s || !s.value("IsExternal"_L1).toBool())
            continue;
        if (!s.value("Index"_L1).isDouble())
            continue;
        source.externalSubtitles.append({int(std::clamp<qint64>(integer(s, "Index"_L1), 0, 1000000)),
                                         textOrEmpty(s, "DisplayTitle"_L1), textOrEmpty(s, "Codec"_L1)});
    }
    return source;
}

PlaybackInfo playbackInfo(const QJsonObject &reply)
{
    PlaybackInfo info;
    info.source = firstMediaSource(reply);
    // The servers answer without "UserData": the session id is read on its own.
    const QJsonValue session = reply.value("PlaySessionId"_L1);
    if (session.isString() && !session.toString().isEmpty())
        info.playSessionId = session.toString();
    const QJsonObject user = reply.value("UserData"_L1).toObject();
    // The position stays unset unless the reply gives it as a number, so callers can tell "not
    // given" from zero.
    if (user.value("PlaybackPositionTicks"_L1).isDouble())
        info.positionTicks = std::max<qint64>(0, integer(user, "PlaybackPositionTicks"_L1));
    return info;
}

std::optional<qint64> startPositionMs(qint64 ticks)
{
    if (ticks <= 0)
        return std::nullopt;
    // Counts 10000 ticks per millisecond, rounding up: 15000 ticks give 2 ms, so any positive tick
    // count starts past zero.
    return ticks / 10000 + (ticks % 10000 != 0 ? 1 : 0);
}

QString joined(const QJsonValue &list)
{
    QStringList texts;
    for (const QJsonValue &v : list.toArray()) {
        // Non-string entries are dropped, so ["a",1,"b"] gives "a,b".
        if (v.isString())
            texts.append(v.toString());
    }
    return texts.join(u',');
}

bool isPathSafeId(const QString &id)
{
    const auto safe = [](const QString &text) {
        return text != u"."_s && text != u".."_s && !text.contains(u'/') && !text.contains(u'\\');
    };
    // The percent-decoded form is checked too, so "%2F", which decodes to a slash, is refused.
    // Only one round of decoding is applied.
    return safe(id) && (!id.contains(u'%') || safe(QUrl::fromPercentEncoding(id.toUtf8())));
}

namespace {

bool hasUnsafeId(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        return std::any_of(list.begin(), list.end(), [](const QJsonValue &v) { return hasUnsafeId(v); });
    }
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        // Only string values under these three keys are tested; a non-string value under them, and
        // every other value, is searched recursively.
        if (it->isString() && (key == "Id"_L1 || key == "SeriesId"_L1 || key == "SeasonId"_L1)) {
            if (!isPathSafeId(it->toString()))
                return true;
        } else if (hasUnsafeId(it.value())) {
            return true;
        }
    }
    return false;
}

} // namespace

bool hasUnsafeId(const QJsonObject &reply)
{
    return hasUnsafeId(QJsonValue(reply));
}

} // namespace MediaItemReader

int fuzzMediaItemReader(const std::uint8_t *data, std::size_t size)
{
    using namespace MediaItemReader;
    // Bytes that are not a JSON object give an empty object, which every reader must handle as
    // well.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonObject reply = doc.object();
    const auto checkItem = [](const Item &item) {
        const bool ok = item.people.size() <= 8 && item.indexNumber >= 0 && item.playbackPositionTicks >= 0
            && item.playedFraction >= 0 && item.playedFraction <= 1 && item.year != u"null"_s;
        if (!ok)
            std::abort();
    };
    const QList<Item> tabs = homeTabs(reply);
    // A non-empty tab list always holds the two fixed tabs.
    if (!tabs.isEmpty() && tabs.size() < 2)
        std::abort();
    for (const Page &page : {gridPage(reply), resumeList(reply), searchResults(reply)}) {
        // Skipped entries make items fewer than entries, never more.
        if (page.items.size() > page.entries)
            std::abort();
        for (const Item &item : page.items)
            checkItem(item);
    }
    for (const Item &item : episodes(reply))
        checkItem(item);
    seasons(reply);
    const Item detail = detailOf(reply);
    checkItem(detail);
    isFavorite(reply);
    // A positive tick count must give a positive start.
    if (const auto ms = startPositionMs(detail.playbackPositionTicks); ms && *ms <= 0)
        std::abort();
    // A reply that passes the id check gives only ids that can stand in a path.
    if (!hasUnsafeId(reply)) {
        const auto safe = [](const Item &item) {
            return isPathSafeId(item.id.value_or(QString())) && isPathSafeId(item.seriesId.value_or(QString()))
                && isPathSafeId(item.seasonId.value_or(QString())) && isPathSafeId(item.mediaSourceId.value_or(QString()));
        };
        // Gathers every id-bearing result, with each season as an item carrying only its id, to
        // test each one with isPathSafeId.
        QList<Item> all = tabs + episodes(reply) + gridPage(reply).items + resumeList(reply).items + QList<Item>{detail};
        for (const Season &season : seasons(reply)) {
            Item entry;
            entry.id = season.id;
            all.append(entry);
        }
        if (!std::all_of(all.begin(), all.end(), safe))
            std::abort();
    }
    const auto info = playbackInfo(reply);
    // A position, when given, must not be negative, and a session id, when set, must not be empty.
    if ((info.positionTicks && *info.positionTicks < 0) || (info.playSessionId && info.playSessionId->isEmpty()))
        std::abort();
    return 0;
}
