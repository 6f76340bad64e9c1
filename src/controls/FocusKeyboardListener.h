#pragma once

#include "controls/SelectPressTracker.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Hands the keys of one focusable row or tile to its screen and tells a short press of
// Select from a long one. It never takes the focus; it watches the key events of the wrapped
// control. Handlers answer true ("handled": the key stops here) or false ("ignored": the key
// goes on to the enclosing widgets and, last, to the directional focus movement).
// Arrow keys reach onKeyPressed on press and every auto-repeat; Select reaches it once on
// the release of a short press; a long press reaches onKeyLongPressed after 500 ms.
class FocusKeyboardListener final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(int key)>;

    FocusKeyboardListener(QWidget *child, Handler onKeyPressed, Handler onKeyLongPressed = {});

    // The wall clock in milliseconds; replaceable for tests.
    static std::function<qint64()> &clock();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_child;
    Handler m_onKeyPressed;
    Handler m_onKeyLongPressed;
    SelectPressTracker m_tracker;
};
