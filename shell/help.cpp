// Help of the program.
#include "shell/globals.h"

// Stand-in: does not start the help viewer yet.
void OpenContextHelp(uint16_t) {}
