#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class HttpCall;
class LoadingOverlay;
class QWidget;

// The live loading tokens of the window: while at least one LoadingToken lives, the modal
// loading overlay covers the host; Back on it cancels the running requests the live tokens
// own. The application root makes one for its window; a token made while there is none
// shows nothing and cancels nothing. UI thread only.
class LoadingTokens final : public QObject {
    Q_OBJECT
public:
    explicit LoadingTokens(QWidget *host, QObject *parent = nullptr);
    ~LoadingTokens() override;

    // The one the root made, while it lives; else nullptr.
    static LoadingTokens *current();

    bool isShowing() const;
    // Raises the overlay above the screens again and gives it the focus, when it is shown;
    // the navigator calls it after stacking its screens.
    void keepOnTop();
    // Cancels every running request owned by a live token; false when there was none.
    bool cancelAll();

private:
    friend class LoadingToken;
    // A token began (its request slot) or ended.
    void begin(HttpCall *call);
    void end(HttpCall *call);

    QPointer<QWidget> m_host;
    QPointer<LoadingOverlay> m_overlay;
    QList<HttpCall *> m_calls;
};
