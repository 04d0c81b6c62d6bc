// The clipboard commands.  Stand-in: only the flag the loader reads; the
// commands come with the block commands.
#include "editing/services.h"

int CutBufferFromClipboard;
