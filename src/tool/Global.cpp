#include "tool/Global.h"

#include <QDir>

Global &Global::instance()
{
    static Global *g = new Global;
    return *g;
}

void Global::init()
{
    // A store already set is kept, so repeated calls do not reopen it.
    if (!pref)
        pref = SettingsStore::openDefault();
    pathSeparator = QDir::separator();
}
