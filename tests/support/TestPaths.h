#pragma once

// Shared helpers of the test programs that need no window.
namespace TestSupport {

// Points the application's standard folders at Qt's test locations so tests never touch the
// user's data, turns the update check off (no backend), and removes the settings store left by
// an earlier test. Call first thing in
// initTestCase() (and in init() for a fresh store per test).
void isolateStandardPaths();
void removeStore();

} // namespace TestSupport
