// The history of the user's outline strings ([SEARCH] ListUser1..10) and
// the dialog that asks for them.
#pragma once

struct Profile;

// 1, or 0 (logged) when the block cannot be allocated.
int LoadListSettings(Profile* profile);
void SaveListSettings(Profile* profile);
void FreeListSettings();
// Runs the user strings dialog: 1 OK (ListUserString set), 2 cancelled.
int AskListUserString();
// The ten history strings, most recent first; null before loading.
char* const* ListUserHistory();
