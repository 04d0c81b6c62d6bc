// The tool bar's search box.
#include "search/services.h"

[[maybe_unused]] static const char Version[] = "@(#)barsearch.cpp version=1";

// Stand-in: the search of the tool bar's box is not built yet; nothing is found.
int SearchToolBarText(const char*, int) { return 0; }
// Stand-in: the find history is not offered to combo boxes yet.
void FillFindHistoryCombo(HWND) {}
