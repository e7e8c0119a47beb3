// The screens shown after Q, before the program ends.
#pragma once

// Shows the closing screens, each until a key, then writes the final reset.
void closing_sequence();
