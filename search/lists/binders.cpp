// Binders.
#include "search/lists/binders.h"

// Stand-in: keeps no binders yet.
int LoadBinders(Profile*) { return 1; }
void SaveBinders(Profile*) {}
void FreeBinders() {}
