// The program's start and its one main loop, Page One.
#pragma once

// Runs the reader from the argument list, program name first; returns the exit status.
int run_linkpaper(int argc, const char* const* argv);
