// Menus from the key-definition file.  Stand-in: the commands are not built yet.
#include "shell/menus.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)menus.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MenuBar1(Document*) { CommandErrorFlag = 1; }
void MenuBar2(Document*) { CommandErrorFlag = 1; }
void MenuBar3(Document*) { CommandErrorFlag = 1; }
void MenuBar4(Document*) { CommandErrorFlag = 1; }
void MenuBar5(Document*) { CommandErrorFlag = 1; }
void MenuBar6(Document*) { CommandErrorFlag = 1; }
void MenuBar7(Document*) { CommandErrorFlag = 1; }
void MenuBar8(Document*) { CommandErrorFlag = 1; }
void MenuBar9(Document*) { CommandErrorFlag = 1; }
void MenuKey1(Document*) { CommandErrorFlag = 1; }
void MenuKey2(Document*) { CommandErrorFlag = 1; }
void MenuKey3(Document*) { CommandErrorFlag = 1; }
void MenuKey4(Document*) { CommandErrorFlag = 1; }
void MenuKey5(Document*) { CommandErrorFlag = 1; }
void MenuKey6(Document*) { CommandErrorFlag = 1; }
void MenuKey7(Document*) { CommandErrorFlag = 1; }
void MenuKey8(Document*) { CommandErrorFlag = 1; }
void MenuKey9(Document*) { CommandErrorFlag = 1; }
void MenuLine(Document*) { CommandErrorFlag = 1; }
void MenuPopup(Document*) { CommandErrorFlag = 1; }
void MenuStatusBar(Document*) { CommandErrorFlag = 1; }
void MenuStatusLine(Document*) { CommandErrorFlag = 1; }
void MenuToolBar(Document*) { CommandErrorFlag = 1; }

// Stand-in: reads no menu definitions yet.
void BuildMenusFromDefinitions(Profile*, int, const char*) {}
// Stand-in: the frame keeps its own menu until menu definitions are read.
void InstallUserMenubar() {}
// Stand-in: there are no menus of the key file to destroy yet.
void DestroyUserMenus() {}
// Stand-in: no key names are added to the menus yet.
void AddKeyNamesToMenus() {}
// Stand-in: shows no context menu yet.
int ShowContextMenu(HWND, WPARAM, LPARAM, int) { return 0; }

// Stand-in: no menus are read from the key-definition file yet, so these stay empty.
HMENU MacroGroupPopup;
uint16_t ContextMenuCommandId;
HMENU GetPopupMenuHandle() { return 0; }
