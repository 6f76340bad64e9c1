#include "tool/DeviceId.h"

#include "tool/SettingsStore.h"

#include <uuid/uuid.h>

QString newTimeUuid()
{
    uuid_t id;
    uuid_generate_time(id);
    // 36 characters plus the terminating null.
    char text[37];
    uuid_unparse_lower(id, text);
    return QString::fromLatin1(text);
}

QString getDeviceID(SettingsStore &store)
{
    const QString key = QStringLiteral("deviceID");
    const auto stored = store.getString(key);
    // An empty stored value counts as absent and is replaced by a new id.
    if (stored && !stored->isEmpty())
        return *stored;
    const QString id = newTimeUuid();
    store.setString(key, id);
    return id;
}
