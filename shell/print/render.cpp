// Page rendering.
#include "shell/print/render.h"

[[maybe_unused]] static const char Version[] = "@(#)render.cpp version=1";

// Stand-in: there is no markup reference table to free yet.
void FreePrintRenderBuffers() {}
