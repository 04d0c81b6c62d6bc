// Help: the command handlers and what the frame calls.
#pragma once

#include "textstore/document.h"
#include "shell/services.h"

void CloseProgramHelp();
void OpenCommandHelp(unsigned id);
void OpenHelpKeyword(const char* keyword);
