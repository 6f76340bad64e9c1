#pragma once

#include <QObject>

// After a long press of Select has acted, the rest of that hold belongs to nobody: the
// auto-repeated presses and the final release are swallowed application-wide, whatever takes
// the focus meanwhile (a menu opened by the long press, the row again once it closes).
// UI thread only.
class SelectHoldGuard final : public QObject {
    Q_OBJECT
public:
    // Swallows Select, Enter and Return until the held key is released.
    static void swallowRestOfHold();
    static bool swallowing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SelectHoldGuard() = default;
    static SelectHoldGuard &instance();
    bool m_active = false;
};
