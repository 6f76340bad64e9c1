/*
 * Writes the JSON bodies the media-server player posts: a fixed device profile listing the codecs,
 * containers and subtitle formats it plays directly or wants transcoded to HLS, and start,
 * progress and stop reports for one item. Each body is assembled as text through JsonText, so
 * members keep the order listed here. The three report kinds share the item id, the session id and
 * the position in ticks, but differ in their members and in the order of those members.
 */
#include "core/PlaybackReports.h"

#include "tool/DeviceId.h"
#include "tool/JsonText.h"


using namespace Qt::StringLiterals;

namespace PlaybackReports {

namespace {

using Members = std::vector<std::pair<QString, QString>>;

// String values go through JsonText::quote; members given without text(), such as true, false and
// numbers, are written bare as JSON literals.
QString text(const QString &value)
{
    return JsonText::quote(value);
}

// Property, condition and value are quoted strings; IsRequired is the bare literal false.
QString condition(const QString &property, const QString &condition, const QString &value)
{
    return JsonText::object({{u"Condition"_s, text(condition)},
                             {u"Property"_s, text(property)},
                             {u"Value"_s, text(value)},
                             {u"IsRequired"_s, u"false"_s}});
}

// The same four conditions go on each codec: not anamorphic, a profile among the "|"-separated
// profiles, a level of at most level, and not interlaced.
QString conditions(const QString &profiles, const QString &level)
{
    return JsonText::array({condition(u"IsAnamorphic"_s, u"NotEquals"_s, u"true"_s),
                            condition(u"VideoProfile"_s, u"EqualsAny"_s, profiles),
                            condition(u"VideoLevel"_s, u"LessThanEqual"_s, level),
                            condition(u"IsInterlaced"_s, u"NotEquals"_s, u"true"_s)});
}

QString subtitleProfiles()
{
    // The table's entries are ASCII, so fromLatin1 reads them as written; the result is one array
    // of {Method, Format} objects in table order.
    static const std::pair<const char *, const char *> rows[] = {
        {"Embed", "ass"},        {"Embed", "ssa"},        {"Embed", "subrip"},   {"Embed", "sub"},
        {"Embed", "pgssub"},     {"External", "subrip"},  {"External", "sub"},   {"External", "ass"},
        {"External", "ssa"},     {"External", "vtt"},     {"External", "ass"},   {"External", "ssa"}};
    QStringList list;
    for (const auto &[method, format] : rows)
        list << JsonText::object({{u"Method"_s, text(QString::fromLatin1(method))},
                                  {u"Format"_s, text(QString::fromLatin1(format))}});
    return JsonText::array(list);
}

QString ticks(qint64 positionMs)
{
    // Positions go out in ticks of 100 ns, 10000 to the millisecond, so 1500 ms becomes 15000000.
    return QString::number(positionMs * 10000);
}

} // namespace

QByteArray deviceProfile()
{
    // The transcoding target is video over HLS in ts segments; MaxAudioChannels goes as a quoted
    // string, while MinSegments and BreakOnNonKeyFrames go bare.
    const QString transcoding = JsonText::object({{u"AudioCodec"_s, text(u"aac,mp3,wav,ac3,eac3,flac,opus"_s)},
                                                  {u"BreakOnNonKeyFrames"_s, u"true"_s},
                                                  {u"Type"_s, text(u"Video"_s)},
                                                  {u"Protocol"_s, text(u"hls"_s)},
                                                  {u"MaxAudioChannels"_s, text(u"6"_s)},
                                                  {u"VideoCodec"_s, text(u"hevc,h264,mpeg4"_s)},
                                                  {u"Container"_s, text(u"ts"_s)},
                                                  {u"Context"_s, text(u"Streaming"_s)},
                                                  {u"MinSegments"_s, u"2"_s}});
    // h264 and hevc each get the shared conditions, with their own profile list and maximum level.
    const QString h264 = JsonText::object({{u"Codec"_s, text(u"h264"_s)},
                                           {u"ApplyConditions"_s, conditions(u"high|main|baseline|constrained baseline"_s, u"80"_s)},
                                           {u"Type"_s, text(u"Video"_s)}});
    const QString hevc = JsonText::object({{u"Type"_s, text(u"Video"_s)},
                                           {u"ApplyConditions"_s, conditions(u"high|main|main 10"_s, u"175"_s)},
                                           {u"Codec"_s, text(u"hevc"_s)}});
    const QString response = JsonText::object(
        {{u"Container"_s, text(u"m4v"_s)}, {u"MimeType"_s, text(u"video/mp4"_s)}, {u"Type"_s, text(u"Video"_s)}});
    const QString directPlay = JsonText::object(
        {{u"VideoCodec"_s, text(u"h264,hevc,dvhe,dvh1,h264,hevc,hev1,mpeg4,vp9"_s)},
         {u"AudioCodec"_s, text(u"aac,mp3,wav,ac3,eac3,flac,truehd,dts,dca,opus"_s)},
         {u"Container"_s, text(u"mov,mp4,mkv,webm"_s)},
         {u"Type"_s, text(u"Video"_s)}});
    // The bitrate caps are bare numbers, and ContainerProfiles is an empty array written
    // literally.
    return JsonText::object({{u"TranscodingProfiles"_s, JsonText::array({transcoding})},
                             {u"MaxStreamingBitrate"_s, u"40000000"_s},
                             {u"CodecProfiles"_s, JsonText::array({h264, hevc})},
                             {u"MaxStaticBitrate"_s, u"40000000"_s},
                             {u"ContainerProfiles"_s, u"[]"_s},
                             {u"ResponseProfiles"_s, JsonText::array({response})},
                             {u"SubtitleProfiles"_s, subtitleProfiles()},
                             {u"MusicStreamingTranscodingBitrate"_s, u"40000000"_s},
                             {u"DirectPlayProfiles"_s, JsonText::array({directPlay})}})
        .toUtf8();
}

QByteArray playbackInfoBody()
{
    // Wraps the profile bytes without parsing them again, since deviceProfile() already returns
    // one complete JSON object.
    return "{\"DeviceProfile\":" + deviceProfile() + '}';
}

QByteArray body(Kind kind, const Report &r)
{
    // Id, session and position are computed once; the item id also fills MediaSourceId and, for
    // Start, the single NowPlayingQueue entry.
    const QString id = text(r.itemId);
    const QString session = text(r.playSessionId);
    const QString position = ticks(r.positionMs);
    Members members;
    // Only Start carries NowPlayingQueue, only Progress carries EventName TimeUpdate, and only
    // Progress and Stop carry RepeatMode.
    switch (kind) {
    case Kind::Start:
        members = {{u"PositionTicks"_s, position},
                   {u"CanSeek"_s, u"true"_s},
                   {u"PlayMethod"_s, text(u"DirectStream"_s)},
                   {u"PlaybackRate"_s, u"1"_s},
                   {u"IsMuted"_s, u"false"_s},
                   {u"MediaSourceId"_s, id},
                   {u"PlaySessionId"_s, session},
                   {u"ItemId"_s, id},
                   {u"PlaylistIndex"_s, u"0"_s},
                   {u"IsPaused"_s, u"false"_s},
                   {u"NowPlayingQueue"_s,
                    JsonText::array({JsonText::object({{u"PlaylistItemId"_s, text(u"playlistItem0"_s)}, {u"Id"_s, id}})})},
                   {u"PlaylistLength"_s, u"1"_s}};
        break;
    case Kind::Progress:
        members = {{u"PlaylistLength"_s, u"1"_s},
                   {u"RepeatMode"_s, text(u"RepeatNone"_s)},
                   {u"PositionTicks"_s, position},
                   {u"IsPaused"_s, u"false"_s},
                   {u"PlaylistIndex"_s, u"0"_s},
                   {u"PlayMethod"_s, text(u"DirectStream"_s)},
                   {u"CanSeek"_s, u"true"_s},
                   {u"ItemId"_s, id},
                   {u"PlaySessionId"_s, session},
                   {u"PlaybackRate"_s, u"1"_s},
                   {u"EventName"_s, text(u"TimeUpdate"_s)},
                   {u"MediaSourceId"_s, id},
                   {u"IsMuted"_s, u"false"_s}};
        break;
    case Kind::Stop:
        members = {{u"PlayMethod"_s, text(u"DirectStream"_s)},
                   {u"PlaylistIndex"_s, u"0"_s},
                   {u"PlaybackRate"_s, u"1"_s},
                   {u"RepeatMode"_s, text(u"RepeatNone"_s)},
                   {u"CanSeek"_s, u"true"_s},
                   {u"ItemId"_s, id},
                   {u"MediaSourceId"_s, id},
                   {u"PositionTicks"_s, position},
                   {u"PlaylistLength"_s, u"1"_s},
                   {u"IsMuted"_s, u"false"_s},
                   {u"PlaySessionId"_s, session},
                   {u"IsPaused"_s, u"false"_s}};
        break;
    }
    // Members are written in vector order, which is the order each case lists them.
    return JsonText::object(members).toUtf8();
}

QString newPlaySessionId()
{
    // Removing the dashes of newTimeUuid leaves only its hex digits.
    return newTimeUuid().remove(u'-');
}

} // namespace PlaybackReports
