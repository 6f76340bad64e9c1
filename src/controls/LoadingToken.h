#pragma once

#include "tool/HttpCall.h"

#include <QPointer>

class LoadingTokens;

// Holds the modal loading overlay up while it lives; tokens alive at the same time share one
// overlay, which goes when the last of them is destroyed (see LoadingTokens). A token may own
// the request it waits for: Back (Escape) on the overlay cancels the owned requests of every
// live token (their handlers get HttpResult::Kind::Cancelled and should leave the screen as it
// was), and the Escape goes no further. A waiting that owns no request cannot be cut short.
//
// The usual shape keeps the token in the request's handler, so it ends with the request
// whichever way that ends, the context's destruction included:
//   auto loading = std::make_shared<LoadingToken>();
//   loading->own(HttpClient::send(request, this, [this, loading](const HttpResult &r) { ... }));
// UI thread only; not copyable or movable.
class LoadingToken final {
public:
    LoadingToken();
    ~LoadingToken();
    LoadingToken(const LoadingToken &) = delete;
    LoadingToken &operator=(const LoadingToken &) = delete;

    void own(HttpCall call) { m_call = call; }

private:
    QPointer<LoadingTokens> m_tokens;
    HttpCall m_call;
};
