#pragma once

// The program's entry: prepares the toolkit, the media engine, the window and the root.
namespace Startup {
int run(int argc, char *argv[]);
}
