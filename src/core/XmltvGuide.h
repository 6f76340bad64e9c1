#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QIODevice;

// One programme of a guide: its title and when it runs, in seconds since the epoch (UTC), its
// first description and its archive id ("catchup-id"), "" when the guide gives none.
struct GuideProgramme {
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString description;
    QString catchupId;
};

// The programmes of one or more XMLTV guides (plain or gzip), kept only where they overlap a
// time window: a guide of a week and half a million programmes keeps a day's worth. Reading
// streams the document, so a guide costs what it keeps, not its size, and what it keeps is
// bounded (Limits). Matches a list's channels to the guide's. Any thread; a guide being read
// is not shared.
class XmltvGuide final {
public:
    // Seconds since the epoch.
    struct Window {
        qint64 from = 0;
        qint64 to = 0;
    };
    // The programmes kept around a moment: from two hours before it to a day after it.
    static Window windowAround(qint64 now);

    // What reading takes and keeps. A guide that inflates (or, uncompressed, runs) past
    // maxReadBytes, or holds a text longer than maxTextBytes (an element's text, a tag with
    // its attributes, a comment), is dropped whole. Programmes are counted as they are read:
    // a channel keeps its first maxPerChannel in the window, and once all guides together
    // keep maxProgrammes, or an estimated maxKeptBytes of programmes, channels and names,
    // the rest of the guide is left out.
    struct Limits {
        qint64 maxReadBytes = 1LL << 30;
        qsizetype maxTextBytes = 64 * 1024;
        qsizetype maxPerChannel = 500;
        qsizetype maxProgrammes = 200000;
        qint64 maxKeptBytes = 64LL * 1024 * 1024;
    };
    // The program reads with the default limits; tests set smaller ones.
    void setLimits(const Limits &limits) { m_limits = limits; }

    // Adds the guide read from in (gzip when it starts as gzip does). A UTF-8 document's
    // invalid bytes (and control characters XML forbids) are read as U+FFFD. A document that
    // breaks off, or is damaged, keeps the programmes read whole before the break; one that
    // holds more than is kept keeps what fits; one past the read or text limit keeps nothing
    // of itself. False in these cases, with the reason in error.
    bool read(QIODevice &in, Window window, QString *error = nullptr);

    // The guide's id of a list's channel: its tvg-id as a guide channel id, else its tvg-name,
    // else its name as a guide channel's display name (or id), each compared with case and
    // width folded; "" when none matches.
    QString match(const QString &tvgId, const QString &tvgName, const QString &name) const;

    // The programme on at a moment and the one after it; nullptr where there is none.
    struct NowNext {
        const GuideProgramme *now = nullptr;
        const GuideProgramme *next = nullptr;
    };
    NowNext at(const QString &channelId, qint64 when) const;
    // A channel's programmes by start; empty for an unknown channel.
    const std::vector<GuideProgramme> &programmes(const QString &channelId) const;

    qsizetype programmeCount() const;
    bool isEmpty() const { return m_programmes.isEmpty(); }

    // Case and width folded (full-width letters as their plain forms), white space collapsed.
    static QString fold(const QString &text);
    // An XMLTV time, "YYYYMMDDhhmmss +hhmm" (seconds, minutes or hours may be left out; no
    // offset: UTC), in seconds since the epoch; nothing when it is not one.
    static std::optional<qint64> parseTime(QStringView text);

private:
    enum class Outcome { Read, Broken, Full, TooLarge, TextTooLong };
    Outcome parse(QIODevice &in, Window window, const XmltvGuide &earlier, QString *reason);
    void finish(Window window);
    void merge(XmltvGuide &&other);
    void addName(QHash<QString, QString> &index, const QString &text, const QString &id);

    QHash<QString, std::vector<GuideProgramme>> m_programmes;   // by channel id, by start
    QHash<QString, QString> m_idByFoldedId;
    QHash<QString, QString> m_idByFoldedName;
    Limits m_limits;
    qsizetype m_count = 0;      // programmes kept
    qint64 m_keptBytes = 0;     // an estimate of what the programmes and names take
};
