// The clipboard commands.  Stand-in: only the flag the loader reads; the
// commands come with the block commands.
#include "editing/services.h"

[[maybe_unused]] static const char Version[] = "@(#)clipboard.cpp version=1";

int CutBufferFromClipboard;
