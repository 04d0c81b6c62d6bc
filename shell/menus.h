// Menus from the key-definition file: the command handlers.
#pragma once

#include "textstore/document.h"

void MenuBar1(Document* doc);
void MenuBar2(Document* doc);
void MenuBar3(Document* doc);
void MenuBar4(Document* doc);
void MenuBar5(Document* doc);
void MenuBar6(Document* doc);
void MenuBar7(Document* doc);
void MenuBar8(Document* doc);
void MenuBar9(Document* doc);
void MenuKey1(Document* doc);
void MenuKey2(Document* doc);
void MenuKey3(Document* doc);
void MenuKey4(Document* doc);
void MenuKey5(Document* doc);
void MenuKey6(Document* doc);
void MenuKey7(Document* doc);
void MenuKey8(Document* doc);
void MenuKey9(Document* doc);
void MenuLine(Document* doc);
void MenuPopup(Document* doc);
void MenuStatusBar(Document* doc);
void MenuStatusLine(Document* doc);
void MenuToolBar(Document* doc);
