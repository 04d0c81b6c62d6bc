// Binders.
#include "search/lists/binders.h"

[[maybe_unused]] static const char Version[] = "@(#)binders.cpp version=1";

// Stand-in: keeps no binders yet.
int LoadBinders(Profile*) { return 1; }
void SaveBinders(Profile*) {}
void FreeBinders() {}

// Stand-ins: there are no binders yet.
const char* GetBinderDir(int) { return ""; }
const char* GetBinderName(int) { return ""; }
const char* GetBinderFile(int, int) { return ""; }
