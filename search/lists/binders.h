// Binders: [Project00]..[Project02] of VJW.INI.
#pragma once

struct Profile;

// 1, or 0 when the binders cannot be allocated.
int LoadBinders(Profile* profile);
void SaveBinders(Profile* profile);
void FreeBinders();
