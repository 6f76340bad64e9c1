#pragma once

#include <QWidget>

class QLabel;
class TextButton;

// A load that failed, shown in place of what it would have shown: a title, the reason and a
// Retry button. Retry emits retryRequested and leaves the panel shown, so that the focus keeps
// a place to be until the new load has ended; the screen hides the panel when it shows what
// came. Compact: the title left out and less room, for a panel beside content that stays (a
// grid whose next page failed).
class FailurePanel final : public QWidget {
    Q_OBJECT
public:
    explicit FailurePanel(const QString &title, QWidget *parent = nullptr);
    // The title of a screen's load that failed: "Loading failed".
    static QString loadingFailed();

    // Shows the panel with reason; with takeFocus, Retry takes the focus.
    void showFailure(const QString &reason, bool takeFocus);
    // The reason shown; "" while the panel is hidden (by the screen).
    QString reason() const;
    QString title() const;
    TextButton *retryButton() const { return m_retry; }
    // Whether the focus is Retry's: on it, or taken from it by a loading indicator over the
    // screen since Retry was pressed. A screen that hides the panel moves such a focus on.
    bool focusOnRetry() const;
    void setCompact(bool compact);

signals:
    void retryRequested();

private:
    void applyUnits();

    QLabel *m_title;
    QLabel *m_reason;
    TextButton *m_retry;
    bool m_compact = false;
    bool m_retried = false;
};
