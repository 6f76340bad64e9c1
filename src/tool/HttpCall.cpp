#include "tool/HttpCall.h"

#include "tool/HttpJob.h"

HttpCall::HttpCall(HttpJob *job)
    : m_job(job)
{
}

void HttpCall::cancel()
{
    if (m_job)
        m_job->cancel();
}

bool HttpCall::isRunning() const
{
    // Once the job is deleted the QPointer is null, so the call reports false.
    return m_job && m_job->isRunning();
}
