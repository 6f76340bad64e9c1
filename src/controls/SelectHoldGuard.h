#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

class QKeyEvent;

// One hold of Select (or Enter, Return) acts at most once, whatever takes the focus meanwhile.
//
// The hold belongs to the control that had the focus when it began. While that control keeps
// the focus it sees the first press, the held key's repeats (always flagged as auto-repeat)
// and the final release; once the focus leaves it, or once a long press has acted, the rest of
// the hold, its release included, reaches nobody.
//
// The X server repeats a held key as release/press pairs with one timestamp, and the toolkit
// tells such a pair from a real release only when it has already read the press; under some
// timings it has not, and reports a release and a fresh press. So a release of Select is held
// back for a moment: a press with the same timestamp makes the pair a repeat; otherwise the
// release is delivered as the end of the hold.
//
// Watches the key events the window system delivers to the application's windows. Key events
// sent straight to a widget (synthesized input) pass untouched, except that the rest of a hold
// whose long press acted is swallowed until its release. UI thread only.
class SelectHoldGuard final : public QObject {
    Q_OBJECT
public:
    // Starts watching (once per process; later calls do nothing).
    static void install();
    // A long press acted: the rest of the current hold reaches nobody.
    static void swallowRestOfHold();

    // How long a release waits for the press that would make it half of a repeat pair.
    static constexpr int pairWaitMs = 30;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeyCopy {
        QPointer<QWindow> window;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 virtualKey;
        quint32 nativeModifiers;
        QString text;
        quint64 timestamp;
    };

    SelectHoldGuard();
    static SelectHoldGuard &instance();

    bool onWindowPress(QWindow *window, QKeyEvent *key);
    bool onWindowRelease(QWindow *window, QKeyEvent *key);
    bool onWidgetKey(QEvent::Type type, QKeyEvent *key);
    void endHold();
    static KeyCopy capture(QWindow *window, const QKeyEvent *key);
    void deliver(QEvent::Type type, const KeyCopy &key, bool autoRepeat);

    bool m_installed = false;
    // A hold seen at the window level: its key, its owner and whether the rest is swallowed.
    bool m_holding = false;
    int m_key = 0;
    QPointer<QWidget> m_owner;
    bool m_swallowRest = false;
    std::optional<KeyCopy> m_pending;
    QTimer m_pendingTimer;
    // The end of the last hold, to recognise a repeat whose pair was split by a long delay.
    std::optional<quint64> m_lastEndStamp;
    int m_lastEndKey = 0;
    // A long press acted on synthesized keys: swallow until their release.
    bool m_widgetSwallow = false;
    bool m_delivering = false;
};
