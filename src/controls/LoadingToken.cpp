#include "controls/LoadingToken.h"

#include "controls/LoadingOverlay.h"

#include <QList>

namespace {
QList<LoadingToken *> &liveTokens()
{
    static QList<LoadingToken *> tokens;
    return tokens;
}
} // namespace

LoadingToken::LoadingToken()
{
    liveTokens().append(this);
    LoadingOverlay::show();
}

LoadingToken::~LoadingToken()
{
    liveTokens().removeOne(this);
    LoadingOverlay::dismiss();
}

bool LoadingToken::cancelAll()
{
    bool any = false;
    const auto tokens = liveTokens();
    for (LoadingToken *token : tokens) {
        if (token->m_call.isRunning()) {
            token->m_call.cancel();
            any = true;
        }
    }
    return any;
}
