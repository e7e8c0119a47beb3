#include "terminal/output.h"

#include "console/write_all.h"

// A terminal that has gone cannot take the rest; its hang-up ends the program, so the result is
// not needed here.
void TerminalOutput::send(std::string_view bytes) const { write_all(fd_, bytes); }
