// The menu loop shared by the eight menu sections and the gallery sub-menu.
#pragma once

#include "issue/records.h"

// Runs the section's menu until ESC or R; I and Q end the program from here.
void run_section_menu(const Section& section);
