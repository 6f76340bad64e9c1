#pragma once

#include <QString>

// A channel's archive as its list describes it: the catch-up mode, the address template, how
// many days back programmes can be played and the hours its server's clock is off. Plain values,
// any thread.
struct ChannelCatchup final {
    enum class Mode {
        None,
        Default,      // the source is the whole archive address
        Append,       // live address + source
        Shift,        // live address + ?utc=…&lutc=…
        Flussonic,    // built from the live address, HLS where the address does not decide
        FlussonicTs,  // the same, MPEG-TS where the address does not decide ("flussonic-ts", "fs")
        XtreamCodes,  // "xc"
        Vod,          // the source as is, by default the programme's catchup-id
    };

    // The attributes as written on an "#EXTM3U" or "#EXTINF" line, unparsed ("" when absent).
    struct Tags {
        QString catchup;
        QString catchupType;   // read only when catchup is absent
        QString source;
        QString days;
        QString correction;
        QString timeshift;     // days of archive (older lists); also turns on Shift
        QString tvgRec;        // days of archive, used when timeshift is absent
        bool isEmpty() const;
    };

    // Days of archive when nothing in the list gives them.
    static constexpr int defaultDays = 5;

    Mode mode = Mode::None;
    QString source;
    int days = defaultDays;        // 0 with Vod: no limit
    double correctionHours = 0;    // subtracted from the programme's start

    bool enabled() const { return mode != Mode::None; }

    // The channel's catch-up: each value from the channel's own attribute, else the header's.
    // Days: the channel's catchup-days, else the header's, else no limit for Vod, else
    // timeshift or tvg-rec, else defaultDays. No mode but timeshift or tvg-rec days gives
    // Shift. Values are compared without case.
    static ChannelCatchup resolve(const Tags &channel, const Tags &header);

    // The mode named by an attribute value; None for an unknown one.
    static Mode modeNamed(const QString &value);
    static QString nameOf(Mode mode);
};
