#pragma once

#include "TestPaths.h"

#include <QString>
#include <QStringList>

#include <memory>

class MyApp;
class QWidget;

// Shared helpers of the test programs.
namespace TestSupport {

// The main window with its home screen, built but not shown yet.
std::unique_ptr<MyApp> buildRoot();
// A shown root window with the home screen on top, as the program starts.
std::unique_ptr<MyApp> startRoot();

// Presses and releases a key on the focused widget of the active window.
void press(int key);
// Holds a key for ms with auto-repeat events every 50 ms, then releases it.
void hold(int key, int ms);

// The widget that has the keyboard focus.
QWidget *focused();

// The focusable, visible controls inside scope that a screen reader would read without a
// name (class and object name of each).
QStringList unnamedFocusables(QWidget *scope);

} // namespace TestSupport
