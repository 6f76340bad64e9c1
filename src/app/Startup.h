#pragma once

#include <functional>

class MyApp;

// The program's entry: prepares the toolkit, the media engine, the window and the root.
namespace Startup {

// Runs the program; onRoot (benchmarks) is called once the root window exists.
int run(int argc, char *argv[], const std::function<void(MyApp *)> &onRoot = {});

} // namespace Startup
