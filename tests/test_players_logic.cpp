/*
 * Qt Test suite that drives the players' window-free logic classes directly with fixed inputs and
 * checks each result. Each slot with a _data partner runs once per added row and reads that row's
 * columns back with QFETCH. The SeekTimeline cases follow the order a player uses: report a
 * position and duration with onPosition, then step, drag, request or reset. Language::setChinese
 * is process-wide, so slots that switch it set it back to English. The resume slots first remove
 * the store, then open it at SettingsStore::defaultPath(), so no entries carry over between slots.
 */
#include "core/AudioQueue.h"
#include "core/PhotoKeys.h"
#include "core/ResumePositions.h"
#include "core/MediaKeys.h"
#include "core/SeekTimeline.h"
#include "core/TrackEntries.h"
#include "player/VideoDrawing.h"
#include "support/TestPaths.h"
#include "tool/Formatting.h"
#include "tool/Language.h"
#include "tool/SettingsStore.h"
#include "tool/StoreKeys.h"
#include "tool/SubtitleText.h"

#include <QStringEncoder>
#include <QtTest>

#include "support/WiringWarnings.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The players' logic without a window: time texts, seek steps and grouping, track menus,
// subtitle decoding, the audio loop, the photo keys and resume positions.
class PlayersLogicTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // QtTest pairs each slot with the slot of the same name plus the _data suffix and reruns it
    // for every row that slot adds.
    void durationText_data();
    void durationText();
    void stepTargets_data();
    void stepTargets();
    void quickRequestsGroupIntoOne();
    void positionsWaitWhileSeeking();
    void progressStaysWithinTheBar();
    void dragTarget();
    void anotherItemStartsAfresh();
    void trackEntries();
    void videoDrawingChoice_data();
    void videoDrawingChoice();
    void audioLabels_data();
    void audioLabels();
    void subtitleEncodings_data();
    void subtitleEncodings();
    void shortSubtitles_data();
    void shortSubtitles();
    void audioLoop_data();
    void audioLoop();
    void audioErrorStopsAdvancing();
    void photoKeys_data();
    void photoKeys();
    void mediaKeys();
    void resumePositions();
    void resumeKeepsTheNewestEntries();
};

void PlayersLogicTest::initTestCase()
{
    // Runs once before any slot. The resume slots later open the store at
    // SettingsStore::defaultPath().
    TestSupport::isolateStandardPaths();
    // Labels depend on this process-wide flag, so the run starts in English, where the expected
    // texts such as Track 2 apply.
    Language::setChinese(false);
}

void PlayersLogicTest::cleanupTestCase()
{
    // Leaves English in place for whatever runs after the suite.
    Language::setChinese(false);
}

void PlayersLogicTest::durationText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::addRow("zero") << qint64(0) << u"00:00"_s;
    QTest::addRow("a minute") << qint64(60000) << u"01:00"_s;
    // 3599000 ms is 59 min 59 s, the last value still written as minutes and seconds; the next row
    // adds the hours field.
    QTest::addRow("last second of an hour") << qint64(3599000) << u"59:59"_s;
    QTest::addRow("an hour") << qint64(3600000) << u"01:00:00"_s;
    QTest::addRow("over an hour") << qint64(3723000) << u"01:02:03"_s;
    // 59999 ms is 59.999 s and shows as 00:59, so parts of a second are dropped, not rounded.
    QTest::addRow("milliseconds cut off") << qint64(59999) << u"00:59"_s;
    // 216005000 ms is 60 h 0 min 5 s; the hour count 60 wraps to 0, and a zero hour falls back to
    // the two-field form.
    QTest::addRow("hours wrap at 60") << qint64(216005000) << u"00:05"_s;
    // 99 hours wrap to 99 - 60 = 39 and, being non-zero, keep the hours field.
    QTest::addRow("99 hours") << qint64(99LL * 3600000) << u"39:00:00"_s;
    QTest::addRow("negative") << qint64(-5000) << u"00:00"_s;
}

void PlayersLogicTest::durationText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    // The function name is used exactly as declared.
    QCOMPARE(durationFomat(milliseconds(ms)), text);
}

void PlayersLogicTest::stepTargets_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("backward");
    // A step is 15 s each way: 60 + 15 = 75 and 60 - 15 = 45.
    QTest::addRow("middle") << 60 << 110 << 75 << 45;
    // Forward is capped at the duration minus 3 s: 100 + 15 = 115 becomes 110 - 3 = 107, while
    // backward is the plain 100 - 15 = 85.
    QTest::addRow("1:40 of 1:50 stops 3 s before the end") << 100 << 110 << 107 << 85;
    QTest::addRow("exactly at the end minus 15") << 95 << 110 << 107 << 80;
    // 10 - 15 is below zero, so backward clamps to 0; 16 - 15 = 1 shows the clamp only applies
    // under zero.
    QTest::addRow("10 s goes back to 0") << 10 << 110 << 25 << 0;
    QTest::addRow("15 s goes back to 0") << 15 << 110 << 30 << 0;
    QTest::addRow("16 s goes back to 1") << 16 << 110 << 31 << 1;
    // With no duration known, forward gives 0 instead of 20 + 15, while backward still subtracts.
    QTest::addRow("no duration known") << 20 << 0 << 0 << 5;
}

void PlayersLogicTest::stepTargets()
{
    QFETCH(int, position);
    QFETCH(int, duration);
    QFETCH(int, forward);
    QFETCH(int, backward);
    SeekTimeline t;
    // A duration of 0 in the table stands for an unknown duration and is passed as std::nullopt.
    // The first position must be accepted before the targets mean anything.
    QVERIFY(t.onPosition(seconds(position), duration > 0 ? std::optional<milliseconds>(seconds(duration)) : std::nullopt));
    QCOMPARE(t.forwardTarget(), forward);
    QCOMPARE(t.backwardTarget(), backward);
}

// Three presses a second apart: each shows its target; only the check after the last finds
// no later request.
void PlayersLogicTest::quickRequestsGroupIntoOne()
{
    SeekTimeline t;
    t.onPosition(seconds(30), seconds(110));
    qint64 now = 1'000'000;
    QList<qint64> checks;
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        // forwardTarget is taken from the shown position, so the three presses move it 30 → 45 →
        // 60 → 75.
        t.stepTo(t.forwardTarget());
        t.request(now);
        shown << t.positionText();
        // The check time for each press is its own request time plus the grouping delay.
        checks << now + SeekTimeline::groupDelayMs;
        now += 1000;
    }
    QCOMPARE(shown, (QStringList{u"00:45"_s, u"01:00"_s, u"01:15"_s}));
    // After stepTo, the shown seconds are the last target, 75, even though no engine position has
    // arrived.
    QCOMPARE(t.positionSeconds(), 75);
    QList<bool> due;
    // due is asked only after all three presses. The earlier check times fall before the last
    // request plus the delay, so only the third is due.
    for (qint64 at : checks)
        due << t.due(at);
    QCOMPARE(due, (QList<bool>{false, false, true}));
}

void PlayersLogicTest::positionsWaitWhileSeeking()
{
    SeekTimeline t;
    // A false return means the shown texts were left as they were.
    QVERIFY(!t.onPosition(milliseconds(900), seconds(110)));   // below a whole second
    QVERIFY(t.onPosition(seconds(30), seconds(110)));
    // stepTo starts a seek. Engine positions reported until seekDone are refused, so the display
    // does not jump back.
    t.stepTo(t.forwardTarget());
    // 31 s is an engine position still on the way to the 45 s target. It is refused, and the
    // target text stays.
    QVERIFY(!t.onPosition(seconds(31), seconds(110)));
    QCOMPARE(t.positionText(), u"00:45"_s);
    t.seekDone();
    // Once the seek is done, positions are accepted again. The duration of 110 s reads 01:50.
    QVERIFY(t.onPosition(seconds(45), seconds(110)));
    QCOMPARE(t.durationText(), u"01:50"_s);
}

void PlayersLogicTest::progressStaysWithinTheBar()
{
    SeekTimeline t;
    // Without a duration there is nothing to divide by, so progress is 0 and the duration text is
    // 00:00.
    QVERIFY(t.onPosition(seconds(30), std::nullopt));
    QCOMPARE(t.progress(), 0.0);
    QCOMPARE(t.durationText(), u"00:00"_s);
    // 120 s of 110 s would be above 1.0; the default mode clamps it to the bar's end.
    QVERIFY(t.onPosition(seconds(120), seconds(110)));
    QCOMPARE(t.progress(), 1.0);
    // 55 / 110 = 0.5.
    QVERIFY(t.onPosition(seconds(55), seconds(110)));
    QCOMPARE(t.progress(), 0.5);

    // The audio player's bar goes back to the start past the end, also after a change of track.
    SeekTimeline audio(SeekTimeline::Overrun::Start);
    // Exactly at the duration, the Start mode still shows a full bar. Only a position beyond it
    // goes back to 0.
    QVERIFY(audio.onPosition(seconds(110), seconds(110)));
    QCOMPARE(audio.progress(), 1.0);
    // reset keeps the Overrun mode given at construction: the 120 s position after it still gives
    // 0.0.
    audio.reset();
    QVERIFY(audio.onPosition(seconds(120), seconds(110)));
    QCOMPARE(audio.progress(), 0.0);
    // Only the bar goes back. The text still shows the real 120 s as 02:00.
    QCOMPARE(audio.positionText(), u"02:00"_s);
}

void PlayersLogicTest::dragTarget()
{
    SeekTimeline t;
    t.onPosition(seconds(10), seconds(110));
    t.dragStart();
    // While dragging, dragChange moves only the bar fraction.
    t.dragChange(0.25);
    QCOMPARE(t.progress(), 0.25);
    QCOMPARE(t.positionText(), u"00:10"_s);   // texts wait for the end of the drag
    // 0.5 of 111 s is 55.5: halves round away from zero.
    QCOMPARE(t.dragEnd(0.5, seconds(111)), 56);
    QCOMPARE(t.positionText(), u"00:56"_s);
    // dragEnd changes the text but not positionSeconds, which stays at the last accepted 10 s, and
    // the drag leaves a seek pending.
    QCOMPARE(t.positionSeconds(), 10);
    QVERIFY(t.seeking());
}

// A change of item shows nothing of the previous one: the time starts at 00:00 with no seek
// pending, and the new duration shows as soon as the engine knows it.
void PlayersLogicTest::anotherItemStartsAfresh()
{
    SeekTimeline t;
    // At 14 of 15 s, the backward step to 0 leaves a seek pending that reset must clear.
    t.onPosition(seconds(14), seconds(15));
    t.stepTo(t.backwardTarget());
    t.reset();
    QVERIFY(!t.seeking());
    QCOMPARE(t.positionText() + u'/' + t.durationText(), u"00:00/00:00"_s);
    QCOMPARE(t.progress(), 0.0);
    // onDuration returns true here because the shown duration changes from 00:00 to 01:50. The
    // position is untouched, so progress stays 0.
    QVERIFY(t.onDuration(seconds(110)));
    QCOMPARE(t.durationText(), u"01:50"_s);
    QCOMPARE(t.durationSeconds(), 110);
    QCOMPARE(t.progress(), 0.0);
    // Losing the duration is also a visible change and returns true, with the text back to 00:00.
    QVERIFY(t.onDuration(std::nullopt));
    QCOMPARE(t.durationText(), u"00:00"_s);

    // A pending seek keeps the display until the next shown position.
    t.onPosition(seconds(30), seconds(110));
    t.stepTo(t.forwardTarget());
    // With the forward step still pending, the new duration is refused with false and the old
    // 01:50 stays.
    QVERIFY(!t.onDuration(seconds(200)));
    QCOMPARE(t.durationText(), u"01:50"_s);
}

void PlayersLogicTest::trackEntries()
{
    // The engine lists auto and no beside the real tracks; fill leaves them out, so only tracks 1
    // and 2 become audio entries.
    const QList<MediaTrack> audio{{u"auto"_s, {}, {}, false}, {u"no"_s, {}, {}, false},
                                  {u"1"_s, u"Main"_s, u"eng"_s, false}, {u"2"_s, {}, u"jpn"_s, false}};
    const QList<MediaTrack> subs{{u"auto"_s, {}, {}, false}, {u"no"_s, {}, {}, false},
                                 {u"1"_s, {}, {}, false}, {u"2"_s, u"Film.srt"_s, {}, true}};
    // Each external file has a title and a path. The first title matches the title of the engine's
    // subtitle track 2.
    const QList<JSubtitle> external{{u"Film.srt"_s, u"/v/Film.srt"_s}, {u"Film.ass"_s, u"/v/Film.ass"_s}};

    const TrackEntries e = TrackEntries::fill(audio, subs, external);
    QStringList audioLabels, subLabels;
    for (const auto &t : e.audios)
        audioLabels << TrackEntries::audioLabel(t);
    for (const auto &t : e.subtitles)
        subLabels << TrackEntries::subtitleLabel(t);
    // Track 2 has no title, so its label is the language alone.
    QCOMPARE(audioLabels, (QStringList{u"English · Main"_s, u"Japanese"_s}));
    // The embedded track (by its number, nothing else being known), then the files by title;
    // the file the engine already lists is not doubled.
    QCOMPARE(subLabels, (QStringList{u"Track 1"_s, u"Film.srt"_s, u"Film.ass"_s}));
    // The three-letter code chi gives the language name; here the MediaTrack takes all six fields.
    QCOMPARE(TrackEntries::subtitleLabel({u"4"_s, {}, u"chi"_s, false, {}, {}}), u"Chinese"_s);
    // The merged Film.srt entry is at index 1, and selectedSubtitle points at it. No audio track
    // is marked, so selectedAudio is 0.
    QCOMPARE(e.selectedSubtitle, 1);
    QCOMPARE(e.selectedAudio, 0);
    QVERIFY(TrackEntries::isCustom(e.subtitles.at(1)));
    // The merged entry is custom and carries the file's path as its id, not the engine's number 2.
    QCOMPARE(e.subtitles.at(1).id, u"/v/Film.srt"_s);

    // With only the auto and no entries, both lists come out empty and selectedSubtitle falls back
    // to 0.
    const TrackEntries none = TrackEntries::fill({{u"auto"_s, {}, {}, false}}, {{u"no"_s, {}, {}, false}}, {});
    QVERIFY(none.audios.isEmpty());
    QVERIFY(none.subtitles.isEmpty());
    QCOMPARE(none.selectedSubtitle, 0);
}

void PlayersLogicTest::audioLabels_data()
{
    QTest::addColumn<MediaTrack>("track");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("label");
    // Builds a track with id 2 and the fourth field false, varying only title, language, codec and
    // channel count.
    const auto track = [](std::optional<QString> title, std::optional<QString> language,
                          std::optional<QString> codec, std::optional<int> channels) {
        return MediaTrack{u"2"_s, title, language, false, codec, channels};
    };
    // A title wins over codec and channels when both are known.
    QTest::addRow("language and title") << track(u"Main"_s, u"eng"_s, u"aac"_s, 6) << false << u"English · Main"_s;
    // With no title, 6 channels read as 5.1 and the codec name is written in capitals.
    QTest::addRow("language, codec and channels") << track({}, u"eng"_s, u"aac"_s, 6) << false << u"English · AAC 5.1"_s;
    QTest::addRow("two-letter code") << track({}, u"fr"_s, u"ac3"_s, 2) << false << u"French · AC3 stereo"_s;
    // Channels alone follow the language: 1 channel reads mono.
    QTest::addRow("bibliographic code") << track({}, u"chi"_s, {}, 1) << false << u"Chinese · mono"_s;
    // Without a language, the track number leads. A count with no usual name, 3, reads as 3
    // channels, and the codec name is shortened to PCM.
    QTest::addRow("codec alone") << track({}, {}, u"pcm_s16le"_s, 3) << false << u"Track 2 · PCM 3 channels"_s;
    // und counts as no language, so Track 2 leads and the title follows.
    QTest::addRow("undetermined language") << track(u"Director"_s, u"und"_s, {}, {}) << false << u"Track 2 · Director"_s;
    QTest::addRow("nothing known") << track({}, {}, {}, {}) << false << u"Track 2"_s;
    // With Chinese texts, 8 channels read 7.1 and eac3 is written E-AC3.
    QTest::addRow("chinese texts") << track({}, u"jpn"_s, u"eac3"_s, 8) << true << u"日语 · E-AC3 7.1"_s;
    QTest::addRow("chinese, nothing known") << track({}, {}, {}, {}) << true << u"轨道 2"_s;
}

// Audio tracks are named by language and title, or codec and channels, as the engine reports
// them; never by a bare number.
void PlayersLogicTest::audioLabels()
{
    QFETCH(MediaTrack, track);
    QFETCH(bool, chinese);
    QFETCH(QString, label);
    // Switched per row and set back after the comparison, so the next row starts in English.
    Language::setChinese(chinese);
    QCOMPARE(TrackEntries::audioLabel(track), label);
    Language::setChinese(false);
}

void PlayersLogicTest::subtitleEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    const QString chinese = u"1\n00:00:00,000 --> 00:00:05,000\n这是一个中文字幕，测试编码识别。\n\n"_s;
    const QString western = u"1\n00:00:00,000 --> 00:00:05,000\nC'était déjà l'été à Zürich, señor. Ça coûte 5 €.\n\n"_s;
    // The UTF-16 and UTF-32 encoders write a byte order mark, which lets the detector name those
    // encodings outright.
    QStringEncoder utf16le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder utf16be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    QStringEncoder utf32(QStringEncoder::Utf32LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder gbk("GBK");
    QStringEncoder cp1252("windows-1252");
    // Plain ASCII is reported as utf-8, its superset.
    QTest::addRow("ascii") << QByteArray("1\n00:00:00,000 --> 00:00:05,000\nplain\n") << u"utf-8"_s
                           << u"1\n00:00:00,000 --> 00:00:05,000\nplain\n"_s;
    QTest::addRow("utf-8") << chinese.toUtf8() << u"utf-8"_s << chinese;
    // Adds the UTF-8 byte order mark to text that is otherwise unmarked.
    QTest::addRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + western.toUtf8() << u"utf-8"_s << western;
    QTest::addRow("utf-16 le") << QByteArray(utf16le.encode(chinese)) << u"utf-16"_s << chinese;
    QTest::addRow("utf-16 be") << QByteArray(utf16be.encode(western)) << u"utf-16"_s << western;
    QTest::addRow("utf-32") << QByteArray(utf32.encode(chinese)) << u"utf-32"_s << chinese;
    // The short Chinese sample in GBK, without any mark.
    QTest::addRow("gbk") << QByteArray(gbk.encode(chinese)) << u"gbk"_s << chinese;
    // A dozen bytes are too few for any detector; a subtitle of a few cues is enough.
    const QString dialogue = u"1\n00:00:01,000 --> 00:00:03,000\n你好，今天天气怎么样？\n\n"
                             u"2\n00:00:04,000 --> 00:00:06,000\n我们下午去公园散步吧。\n\n"
                             u"3\n00:00:07,000 --> 00:00:09,000\n好的，我先把工作做完。\n\n"_s;
    // Three cues of GBK text give the detector enough bytes to name gbk.
    QTest::addRow("gbk dialogue") << QByteArray(gbk.encode(dialogue)) << u"gbk"_s << dialogue;
    // Valid GBK byte pairs too: a detector that tried GBK first would show garbage here.
    QTest::addRow("windows-1252") << QByteArray(cp1252.encode(western)) << u"WINDOWS-1252"_s << western;
}

void PlayersLogicTest::subtitleEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    // Names are compared in capitals, since the detector may report either case, as in
    // WINDOWS-1252.
    QCOMPARE(SubtitleText::detectEncoding(bytes).toUpper(), encoding.toUpper());
    // decode returns an optional-like result that must hold a value before it is read.
    const auto decoded = SubtitleText::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(*decoded, text);
}

void PlayersLogicTest::shortSubtitles_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("text");
    // Encodes one text in the named code page, so each row's bytes come from the text it expects
    // back.
    const auto encoded = [](const char *encoding, const QString &text) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder.encode(text));
    };
    // One line is too little for the detector: it names nothing or a Western code page.
    const QString hello = u"你好，世界"_s;
    // Every case runs under both interface languages with the same expected text.
    for (const bool chinese : {false, true}) {
        const char *lang = chinese ? "chinese" : "english";
        QTest::addRow("one-line gbk, %s", lang) << encoded("GBK", hello) << chinese << hello;
        QTest::addRow("two-character gbk, %s", lang) << encoded("GBK", u"你好"_s) << chinese << u"你好"_s;
        QTest::addRow("one-line big5, %s", lang) << encoded("Big5", u"今天天氣怎麼樣？"_s) << chinese << u"今天天氣怎麼樣？"_s;
        QTest::addRow("one-line shift-jis, %s", lang) << encoded("Shift_JIS", u"こんにちは"_s) << chinese << u"こんにちは"_s;
        QTest::addRow("one-line cp1252, %s", lang) << encoded("windows-1252", u"Café déjà vu"_s) << chinese << u"Café déjà vu"_s;
        // Reads as two valid GBK pairs, yet the letters after them are plain: still Latin.
        QTest::addRow("cp1252 that pairs as gbk, %s", lang) << encoded("windows-1252", u"Über Straße"_s) << chinese
                                                             << u"Über Straße"_s;
        // UTF-8 without a mark must still decode even when a one-line sample gives little
        // evidence.
        QTest::addRow("utf-8 without mark, %s", lang) << hello.toUtf8() << chinese << hello;
    }
}

// A one-line subtitle decodes to its own text in either interface language, whatever the
// detector could make of so few bytes.
void PlayersLogicTest::shortSubtitles()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, chinese);
    QFETCH(QString, text);
    Language::setChinese(chinese);
    // Wraps the single line in a cue number and time line, so decode sees a complete subtitle.
    const QByteArray cue = "1\n00:00:01,000 --> 00:00:03,000\n";
    const auto decoded = SubtitleText::decode(cue + line + '\n');
    // Restored before the checks, because a failing QVERIFY or QCOMPARE returns from the slot and
    // would skip any line after it.
    Language::setChinese(false);
    QVERIFY(decoded);
    // The whole input must come back, header and trailing newline included.
    QCOMPARE(*decoded, QString::fromUtf8(cue) + text + u'\n');
}

void PlayersLogicTest::audioLoop_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("afterEnd");
    QTest::addColumn<int>("afterNext");
    QTest::addColumn<int>("afterPrevious");
    // In List mode, the last of three wraps to 0 on completion. Previous from 2 is 1.
    QTest::addRow("last of three, list") << 3 << 2 << false << 0 << 0 << 1;
    QTest::addRow("first of three, list") << 3 << 0 << false << 1 << 1 << 2;
    // In Single mode, completion replays the same index, 1, while next and previous still move.
    QTest::addRow("middle, single") << 3 << 1 << true << 1 << 2 << 0;
    // With one track, every action leads back to index 0 in either mode.
    QTest::addRow("one track, list") << 1 << 0 << false << 0 << 0 << 0;
    QTest::addRow("one track, single") << 1 << 0 << true << 0 << 0 << 0;
}

void PlayersLogicTest::audioLoop()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(bool, single);
    QFETCH(int, afterEnd);
    QFETCH(int, afterNext);
    QFETCH(int, afterPrevious);
    // Each action gets a fresh queue at the same index, so one call's move cannot shift the start
    // of the next.
    AudioQueue ended(count, index);
    ended.setLoop(single ? AudioQueue::Loop::Single : AudioQueue::Loop::List);
    QCOMPARE(ended.onCompleted(), std::optional<int>(afterEnd));
    // Previous and next wrap in either mode.
    AudioQueue next(count, index);
    // The copies take the mode from the first queue instead of setting it again from the table.
    next.setLoop(ended.loop());
    QCOMPARE(next.next(), afterNext);
    AudioQueue previous(count, index);
    previous.setLoop(ended.loop());
    QCOMPARE(previous.previous(), afterPrevious);
}

void PlayersLogicTest::audioErrorStopsAdvancing()
{
    AudioQueue q(3, 1);
    // After a failure, a finished track starts nothing.
    q.setFailed();
    QCOMPARE(q.onCompleted(), std::nullopt);
    QCOMPARE(q.next(), 2);   // the buttons still work
    // An empty queue has no track to move to, so completion also gives no index.
    QCOMPARE(AudioQueue(0, 0).onCompleted(), std::nullopt);
}

void PlayersLogicTest::photoKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("target");
    // Photo keys clamp at the ends instead of wrapping: Left or Up at 0 stays 0.
    QTest::addRow("left at the first") << int(Qt::Key_Left) << 0 << 3 << 0;
    QTest::addRow("up at the first") << int(Qt::Key_Up) << 0 << 3 << 0;
    // Right or Down at the last index, 2 of 3, stays 2.
    QTest::addRow("right at the last") << int(Qt::Key_Right) << 2 << 3 << 2;
    QTest::addRow("down at the last") << int(Qt::Key_Down) << 2 << 3 << 2;
    QTest::addRow("right") << int(Qt::Key_Right) << 0 << 3 << 1;
    QTest::addRow("down") << int(Qt::Key_Down) << 1 << 3 << 2;
    QTest::addRow("left") << int(Qt::Key_Left) << 2 << 3 << 1;
    QTest::addRow("up") << int(Qt::Key_Up) << 1 << 3 << 0;
    // With a single photo, every move stays at 0.
    QTest::addRow("one photo") << int(Qt::Key_Right) << 0 << 1 << 0;
    // Select keeps the current photo; the media next key acts like Right.
    QTest::addRow("select") << int(Qt::Key_Select) << 1 << 3 << 1;
    QTest::addRow("media next") << int(Qt::Key_MediaNext) << 1 << 3 << 2;
}

void PlayersLogicTest::photoKeys()
{
    QFETCH(int, key);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, target);
    // The key is passed as a plain int, as a key event reports it.
    QCOMPARE(PhotoKeys::target(key, index, count), target);
}

void PlayersLogicTest::mediaKeys()
{
    using A = MediaKeys::Action;
    QCOMPARE(MediaKeys::actionOf(Qt::Key_MediaTogglePlayPause), A::TogglePlayPause);
    QCOMPARE(MediaKeys::actionOf(Qt::Key_MediaPlay), A::Play);
    QCOMPARE(MediaKeys::actionOf(Qt::Key_MediaPause), A::Pause);
    QCOMPARE(MediaKeys::actionOf(Qt::Key_MediaStop), A::Stop);
    QCOMPARE(MediaKeys::actionOf(Qt::Key_MediaNext), A::Next);
    QCOMPARE(MediaKeys::actionOf(Qt::Key_MediaPrevious), A::Previous);
    // Keys outside the media set, such as Space, map to no action.
    QCOMPARE(MediaKeys::actionOf(Qt::Key_Space), std::nullopt);
}

void PlayersLogicTest::resumePositions()
{
    // Starts from an empty store, so entries from other slots or runs cannot answer positionOf.
    TestSupport::removeStore();
    SettingsStore store(SettingsStore::defaultPath());
    ResumePositions positions(store);
    const QString a = u"http://127.0.0.1:8080/dav/a.mkv"_s;
    // remember takes the position and duration in seconds.
    positions.remember(a, 600, 3600);
    positions.remember(u"/films/b.mkv"_s, 5, 3600);       // too near the start
    positions.remember(u"/films/c.mkv"_s, 3590, 3600);    // watched to the end
    // Only the 600 s entry survives; a 5 s position and one 10 s before the end are not kept.
    QCOMPARE(positions.positionOf(a), std::optional<int>(600));
    QCOMPARE(positions.positionOf(u"/films/b.mkv"_s), std::nullopt);
    QCOMPARE(positions.positionOf(u"/films/c.mkv"_s), std::nullopt);
    // Sealed: the address is not readable in the store.
    QVERIFY(!store.text(StoreKeys::filePositions).value_or(QString()).contains(u"a.mkv"_s));
    positions.remember(a, 900, 3600);
    // A second ResumePositions reading the same store finds 900 s, so each remember writes through
    // to the store and not only to memory.
    QCOMPARE(ResumePositions(store).positionOf(a), std::optional<int>(900));
    // Reaching 5 s before the end removes the entry. With it gone, the store holds no positions
    // text at all.
    positions.remember(a, 3595, 3600);
    QCOMPARE(positions.positionOf(a), std::nullopt);
    QVERIFY(!store.text(StoreKeys::filePositions));
}

void PlayersLogicTest::resumeKeepsTheNewestEntries()
{
    TestSupport::removeStore();
    SettingsStore store(SettingsStore::defaultPath());
    ResumePositions positions(store);
    // Adds five more entries than the capacity. A duration of 0 does not stop an entry from being
    // kept.
    for (int i = 0; i < ResumePositions::capacity + 5; ++i)
        positions.remember(u"/v/%1.mkv"_s.arg(i), 100 + i, 0);
    // The five oldest entries, 0 to 4, are dropped; entry 5 is kept with 100 + 5 = 105.
    QCOMPARE(positions.positionOf(u"/v/0.mkv"_s), std::nullopt);
    QCOMPARE(positions.positionOf(u"/v/4.mkv"_s), std::nullopt);
    QCOMPARE(positions.positionOf(u"/v/5.mkv"_s), std::optional<int>(105));
    // Remembering again makes an entry the newest.
    positions.remember(u"/v/5.mkv"_s, 50, 0);
    positions.remember(u"/v/new.mkv"_s, 50, 0);
    QCOMPARE(positions.positionOf(u"/v/5.mkv"_s), std::optional<int>(50));
    QCOMPARE(positions.positionOf(u"/v/6.mkv"_s), std::nullopt);
}

// The path of a run: the setting decides when it names one; Automatic follows the probed
// renderer, or the cheap signs before any probe answered.
void PlayersLogicTest::videoDrawingChoice_data()
{
    using VideoDrawing::Path;
    QTest::addColumn<QString>("setting");
    // An optional renderer: no value means no probe has answered yet. An empty string means a
    // probe answered without an OpenGL renderer.
    QTest::addColumn<std::optional<QString>>("renderer");
    QTest::addColumn<bool>("hint");
    QTest::addColumn<Path>("expected");
    const auto r = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    const std::optional<QString> unknown;
    // An empty setting is read as automatic, so the probed software renderer decides.
    QTest::newRow("llvmpipe") << u""_s << r("llvmpipe (LLVM 15.0.6, 256 bits)") << false << Path::Software;
    QTest::newRow("softpipe") << u"auto"_s << r("softpipe") << false << Path::Software;
    QTest::newRow("swrast") << u"auto"_s << r("Mesa DRI swrast") << false << Path::Software;
    QTest::newRow("windows basic") << u"auto"_s << r("Microsoft Basic Render Driver") << false << Path::Software;
    QTest::newRow("gdi") << u"auto"_s << r("GDI Generic") << false << Path::Software;
    // A probe that answered with no renderer name gives the software path.
    QTest::newRow("no OpenGL") << u"auto"_s << r("") << false << Path::Software;
    QTest::newRow("intel") << u"auto"_s << r("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false << Path::OpenGL;
    QTest::newRow("nvidia") << u"auto"_s << r("NVIDIA GeForce GTX 1060/PCIe/SSE2") << false << Path::OpenGL;
    QTest::newRow("virgl") << u"auto"_s << r("virgl") << false << Path::OpenGL;
    // Once a renderer is known, the hint is ignored.
    QTest::newRow("probe beats hint") << u"auto"_s << r("AMD Radeon RX 580") << true << Path::OpenGL;
    // Before any probe, the hint alone decides: set gives software, unset gives OpenGL.
    QTest::newRow("unprobed, hint") << u"auto"_s << unknown << true << Path::Software;
    QTest::newRow("unprobed, no hint") << u"auto"_s << unknown << false << Path::OpenGL;
    // An unknown setting text is read as automatic.
    QTest::newRow("odd setting is auto") << u"vulkan"_s << r("llvmpipe") << false << Path::Software;
    // An explicit setting wins over both the probed renderer and the hint.
    QTest::newRow("setting opengl") << u"opengl"_s << r("llvmpipe") << true << Path::OpenGL;
    QTest::newRow("setting software") << u"software"_s << r("NVIDIA GeForce") << false << Path::Software;
    QTest::newRow("setting software, unprobed") << u"software"_s << unknown << false << Path::Software;
}

void PlayersLogicTest::videoDrawingChoice()
{
    QFETCH(QString, setting);
    QFETCH(std::optional<QString>, renderer);
    QFETCH(bool, hint);
    QFETCH(VideoDrawing::Path, expected);
    const auto preference = VideoDrawing::preferenceFromText(setting);
    // choose takes the preference and a pair of probed renderer and hint.
    QCOMPARE(VideoDrawing::choose(preference, {renderer, hint}), expected);
    // The stored text survives a round trip.
    QCOMPARE(VideoDrawing::preferenceFromText(VideoDrawing::preferenceText(preference)), preference);
}

TARVIX_TEST_MAIN(PlayersLogicTest)
#include "test_players_logic.moc"
