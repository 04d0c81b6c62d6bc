// Page rendering.
#pragma once

// Frees the markup reference table at exit.
void FreePrintRenderBuffers();
