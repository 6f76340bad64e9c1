/*
 * Writes debug lines carrying the monotonic time and a step name; the clock is read only when the
 * category is enabled.
 */
#include "tool/StepTrace.h"

#include <chrono>

Q_LOGGING_CATEGORY(lcSteps, "tarvix.steps", QtInfoMsg)

double StepTrace::nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StepTrace::mark(const char *step)
{
    if (lcSteps().isDebugEnabled())
        qCDebug(lcSteps, "%.2f %s", nowMs(), step);
}
