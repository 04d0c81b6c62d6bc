// The menus of the key-definition file that the frame fills with macro items.
#include "shell/menuhandles.h"

// Stand-in: no menus are read from the key-definition file yet, so these stay empty.
HMENU MacroGroupPopup;
uint16_t ContextMenuCommandId;
HMENU GetPopupMenuHandle() { return 0; }
