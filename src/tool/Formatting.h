#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

// Texts shown beside files and in the players. Any thread.

// Bytes as a whole number and a unit without a space: "0B" below 1, then B, KB, MB, GB, TB,
// PB, EB by powers of 1024, the value rounded half up ("1536" gives "2KB"). The unit is chosen
// before rounding, so 1048575 gives "1024KB".
QString formatFileSize(qint64 bytes);

// "yyyy-MM-dd" in the time's own zone; "" for an invalid time.
QString formatDate(const QDateTime &time);

// A play time as "MM:SS", or "HH:MM:SS" once the hour field is not "00". Each field has at
// least two digits; hours wrap at 60 (60 h 5 s gives "00:05"). Negative times read as 0.
QString durationFomat(std::chrono::milliseconds duration);
