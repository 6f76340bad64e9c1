#pragma once

#include <QPointer>

class HttpJob;

// A handle on a running request, cheap to copy; empty when default-made. Cancelling reports
// HttpResult::Kind::Cancelled to the request's handler on a later turn of the event loop
// (unless its context is gone by then); a request that has already ended ignores it.
// UI thread only.
class HttpCall final {
public:
    HttpCall() = default;
    explicit HttpCall(HttpJob *job);

    void cancel();
    bool isRunning() const;

private:
    QPointer<HttpJob> m_job;
};
