// The history of the user's outline strings.
#include "search/lists/listset.h"

[[maybe_unused]] static const char Version[] = "@(#)listset.cpp version=1";

// Stand-in: keeps no ListUser history yet.
int LoadListSettings(Profile*) { return 1; }
void SaveListSettings(Profile*) {}
void FreeListSettings() {}
