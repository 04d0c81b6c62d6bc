// The window status line and the ruler.  Stand-in: there is no status line,
// ruler or position pane yet.
#include "display/statusline.h"

// Stand-in: builds no status text yet.
int BuildStatusLine(Document*, char* out)
{
    if (out) out[0] = 0;
    return 0;
}

// Stand-in: there is no position pane yet.
void SetPositionPaneText(const char*) {}
