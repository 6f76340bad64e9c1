#pragma once

#include <QString>

class SettingsStore;

// A new version-1 (time-based) UUID in the 36-character hyphenated lower-case form.
QString newTimeUuid();

// The stable device identifier kept as plain text under the plain key "deviceID";
// made and stored when absent or empty.
QString getDeviceID(SettingsStore &store);
