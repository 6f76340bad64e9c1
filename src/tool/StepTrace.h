#pragma once

#include <QLoggingCategory>

// Timestamps of the steps between a user's action and what answers it (a key to the first
// position, a folder to its first row), for finding where a wait goes. Off by default; on with
// QT_LOGGING_RULES="tarvix.steps.debug=true". Each line carries the monotonic clock in
// milliseconds, so lines of different objects (and of a benchmark) line up.
Q_DECLARE_LOGGING_CATEGORY(lcSteps)

namespace StepTrace {
// The monotonic clock in milliseconds (the clock QElapsedTimer uses).
double nowMs();
// Writes "<ms> <step>" when the category is on.
void mark(const char *step);
} // namespace StepTrace
