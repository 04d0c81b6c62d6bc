// The history of the user's outline strings: [SEARCH] ListUser1..10.
#pragma once

struct Profile;

// 1, or 0 when the block cannot be allocated.
int LoadListSettings(Profile* profile);
void SaveListSettings(Profile* profile);
void FreeListSettings();

// Forgets the parsed user list strings after ListUserString changed.
void ResetUserStringList();
// The one-shot list-to-resident-list flag: -1000 reads, any other value sets.
int ListOptionAutoClose(int value);
// The thread-tree option of mail and bulletin-board outlines: set 1 writes value.
int ListOptionTree(int set, int value);
