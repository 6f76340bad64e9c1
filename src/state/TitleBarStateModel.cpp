#include "state/TitleBarStateModel.h"

// Made on the first call and never deleted, so it outlives every watcher.
TitleBarStateModel &TitleBarStateModel::instance()
{
    static TitleBarStateModel *m = new TitleBarStateModel;
    return *m;
}

void TitleBarStateModel::setIsFullScreen(bool v)
{
    // Each setter emits changed only when its flag really changes, so repeated calls cost watchers
    // nothing.
    if (m_fullScreen == v)
        return;
    m_fullScreen = v;
    emit changed();
}

void TitleBarStateModel::setIsMaxMized(bool v)
{
    if (m_maxMized == v)
        return;
    m_maxMized = v;
    emit changed();
}

void TitleBarStateModel::setIsAlwaysOntop(bool v)
{
    if (m_alwaysOntop == v)
        return;
    m_alwaysOntop = v;
    emit changed();
}

void TitleBarStateModel::reset()
{
    // Emits changed even when all flags were already false.
    m_fullScreen = m_maxMized = m_alwaysOntop = false;
    emit changed();
}
