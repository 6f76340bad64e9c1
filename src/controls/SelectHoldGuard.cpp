#include "controls/SelectHoldGuard.h"

#include "controls/FocusButton.h"

#include <QCoreApplication>
#include <QKeyEvent>

SelectHoldGuard &SelectHoldGuard::instance()
{
    static SelectHoldGuard *g = new SelectHoldGuard;
    return *g;
}

void SelectHoldGuard::swallowRestOfHold()
{
    auto &g = instance();
    if (g.m_active)
        return;
    g.m_active = true;
    QCoreApplication::instance()->installEventFilter(&g);
}

bool SelectHoldGuard::swallowing()
{
    return instance().m_active;
}

bool SelectHoldGuard::eventFilter(QObject *, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!FocusButton::isActivateKey(key->key()))
        return false;
    if (type == QEvent::KeyRelease && !key->isAutoRepeat()) {
        m_active = false;
        QCoreApplication::instance()->removeEventFilter(this);
    }
    key->accept();
    return true;
}
