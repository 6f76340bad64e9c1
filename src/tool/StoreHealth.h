#pragma once

#include <QObject>

// Whether the settings store keeps the user's changes, for the whole run. Every store handle
// that cannot save reports here; the root tells the user once. UI thread only.
class StoreHealth final : public QObject {
    Q_OBJECT

public:
    static StoreHealth &instance();

    bool canSave() const { return m_canSave; }
    // The first report of a run turns canSave() false and emits cannotSave(); later ones
    // change nothing.
    void reportCannotSave(const QString &reason);

signals:
    void cannotSave();

private:
    StoreHealth() = default;
    bool m_canSave = true;
};
