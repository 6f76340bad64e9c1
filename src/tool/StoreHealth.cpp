/*
 * Holds one process-wide save flag in an object created on first use and never deleted; only the
 * first failure report warns and signals.
 */
#include "tool/StoreHealth.h"

StoreHealth &StoreHealth::instance()
{
    static StoreHealth *health = new StoreHealth;
    return *health;
}

void StoreHealth::reportCannotSave(const QString &reason)
{
    if (!m_canSave)
        return;
    m_canSave = false;
    qWarning("settings store: changes cannot be saved: %s", qPrintable(reason));
    emit cannotSave();
}
