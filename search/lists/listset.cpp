// The history of the user's outline strings.
#include "search/lists/listset.h"

[[maybe_unused]] static const char Version[] = "@(#)listset.cpp version=1";

// Stand-in: keeps no ListUser history yet.
int LoadListSettings(Profile*) { return 1; }
void SaveListSettings(Profile*) {}
void FreeListSettings() {}

// Stand-in: there are no parsed user list strings to forget yet.
void ResetUserStringList() {}
// Stand-in: the outline lists are not built yet; the flag is only kept.
int ListOptionAutoClose(int value)
{
    static int flag;
    if (value != -1000) flag = value != 0;
    return flag;
}
// Stand-in: the thread lists are not built yet; the option is only kept.
int ListOptionTree(int set, int value)
{
    static int tree;
    if (set) tree = value != 0;
    return tree;
}
