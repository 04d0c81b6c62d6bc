// The history of the user's outline strings: [SEARCH] ListUser1..10.
#pragma once

struct Profile;

// 1, or 0 when the block cannot be allocated.
int LoadListSettings(Profile* profile);
void SaveListSettings(Profile* profile);
void FreeListSettings();
