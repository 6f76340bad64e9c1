#pragma once

#include <QDateTime>
#include <QString>

// Texts shown beside files and in the players. Any thread.

// Bytes as a whole number and a unit without a space: "0B" below 1, then B, KB, MB, GB, TB,
// PB, EB by powers of 1024, the value rounded half up ("1536" gives "2KB"). The unit is chosen
// before rounding, so 1048575 gives "1024KB".
QString formatFileSize(qint64 bytes);

// "yyyy-MM-dd" in the time's own zone; "" for an invalid time.
QString formatDate(const QDateTime &time);
