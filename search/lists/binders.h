// Binders: [Project00]..[Project02] of VJW.INI.
#pragma once

struct Profile;

// 1, or 0 when the binders cannot be allocated.
int LoadBinders(Profile* profile);
void SaveBinders(Profile* profile);
void FreeBinders();

// The current binder's base directory, name and file j (from 0); empty
// strings for a binder or file that does not exist.
const char* GetBinderDir(int binder);
const char* GetBinderName(int binder);
const char* GetBinderFile(int binder, int j);
