// Tool bar and status bar from definitions: the command handlers.
#pragma once

#include "textstore/document.h"

void ModeStatusBarPos(Document* doc);
void ModeSwitchToolBar(Document* doc);
