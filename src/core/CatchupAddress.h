#pragma once

#include "core/ChannelCatchup.h"

#include <QString>

// Builds the address of a programme in a channel's archive from the channel's catch-up and live
// address, right before it is played (some forms count seconds back from the moment of the
// request). Times are seconds since the epoch; placeholders that print a date use the
// system's time zone unless they ask for UTC. Pure functions, any thread.
class CatchupAddress final {
public:
    struct Programme {
        qint64 start = 0;
        qint64 stop = 0;        // not after start: unknown, an hour is assumed
        QString catchupId;      // the guide's catchup-id, "" when it gives none
    };

    enum class Refusal {
        None,
        NoCatchup,         // the channel's list gives no catch-up
        NotRecognised,     // the mode cannot build from this live address
        NotStarted,        // the programme has not begun
        OutsideDays,       // it began before now minus the channel's days
        NoCatchupId,       // the address needs the programme's catchup-id and the guide has none
    };

    struct Result {
        QString url;
        Refusal refusal = Refusal::None;
        bool ok() const { return refusal == Refusal::None; }
    };

    // The archive address of the programme watched at now, starting at seconds into it (a
    // seek; 0 plays from its start). The archive runs from the programme's start for its
    // duration, cut at now while it is still on; a programme that began less than five
    // seconds ago gets the live address. Protocol options after "|" in the live address
    // stay after "|" at the end.
    static Result build(const ChannelCatchup &catchup, const QString &liveUrl, const Programme &programme,
                        qint64 now, qint64 at = 0);

    // Whether the channel can have catch-up at all with this live address (mode and address).
    static bool canBuild(const ChannelCatchup &catchup, const QString &liveUrl);

    // Whether a seek in this mode opens a new address rather than seeking in the stream: the
    // archive of these forms starts where the address says and runs on.
    static bool rebuildsOnSeek(ChannelCatchup::Mode mode);

    // The placeholders of a template filled: start s, duration d, now n.
    static QString fill(const QString &text, qint64 s, qint64 d, qint64 n, const QString &catchupId);

    // One English line saying why there is no archive address.
    static QString reasonText(Refusal refusal);

    CatchupAddress() = delete;
};
