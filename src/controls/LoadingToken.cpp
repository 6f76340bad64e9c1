/*
 * Registers the token's request slot with the current LoadingTokens on construction and removes it
 * on destruction.
 */
#include "controls/LoadingToken.h"

#include "controls/LoadingTokens.h"

LoadingToken::LoadingToken()
    : m_tokens(LoadingTokens::current())
{
    if (m_tokens)
        m_tokens->begin(&m_call);
}

LoadingToken::~LoadingToken()
{
    if (m_tokens)
        m_tokens->end(&m_call);
}
