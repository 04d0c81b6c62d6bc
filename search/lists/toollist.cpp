// The resident list.  Stand-in: there is no resident list yet.
#include "search/lists/toollist.h"
#include "search/services.h"

#include "editing/commands.h"
#include "shell/services.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)toollist.cpp version=1";

// Stand-in: there is no resident list to refresh yet.
void PostToolListRefresh(int) {}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ModePrintToolList(Document*) { CommandErrorFlag = 1; }
void ModeToolListActive(Document*) { CommandErrorFlag = 1; }
void ModeToolListChange(Document*) { CommandErrorFlag = 1; }
void ModeToolListMove(Document*) { CommandErrorFlag = 1; }

// Stand-in: without the resident list its list box is taken to be its
// child of class "ListBox".
int IsToolListBox(HWND window)
{
    if (!ResidentListWindow || !window || GetParent(window) != ResidentListWindow) return 0;
    char name[16] = "";
    GetClassName(window, name, sizeof name);
    return lstrcmpi(name, "ListBox") == 0;
}

// Stand-in: there is no list box of the resident list yet.
HWND ToolListBox() { return 0; }

// Stand-in: creates no resident list yet (ResidentListWindow stays 0).
int CreateToolList(HWND) { return 1; }
// Stand-in: there is no resident list to show a menu for yet.
void ToolListContextMenu(WPARAM, LPARAM) {}
// Stand-in: there is no recent-documents list to refresh yet.
void ForceRecentListRefresh() {}
