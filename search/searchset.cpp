// Search settings and histories.
#include "search/searchset.h"

[[maybe_unused]] static const char Version[] = "@(#)searchset.cpp version=1";

// Stand-in: allocates no search buffers and reads or writes no [SEARCH] keys yet.
int16_t InitSearch(Profile*) { return 1; }
void SaveSearchSettings(Profile*) {}
void FreeSearch() {}
