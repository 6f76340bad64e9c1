#pragma once

#include <QString>
#include <QTemporaryDir>

// Shared helpers of the test programs.
namespace TestSupport {

// Points the application's standard folders at a private temporary home so tests never
// touch the user's data. Call first thing in initTestCase().
void isolateStandardPaths();

} // namespace TestSupport
