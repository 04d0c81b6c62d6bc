// The resident list.  Stand-in: there is no resident list yet.
#include "search/services.h"

// Stand-in: there is no resident list to refresh yet.
void PostToolListRefresh(int) {}

// Stand-in: there is no outline list yet.
void InvalidateOutline(Document*) {}
