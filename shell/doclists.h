// Document lists: the command handlers.
#pragma once

#include "textstore/document.h"
#include "shell/services.h"

struct Profile;

// [LastEdit] of VJW.INI: the file history read at start and written at exit.
void LoadFileHistory(Profile* profile);
void SaveFileHistory(Profile* profile);
