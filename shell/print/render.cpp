// Page rendering.
#include "shell/print/render.h"

// Stand-in: there is no markup reference table to free yet.
void FreePrintRenderBuffers() {}
