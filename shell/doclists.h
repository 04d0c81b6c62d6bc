// Document lists: the command handlers.
#pragma once

#include "textstore/document.h"

void FileLastList(Document* doc);
void FileList(Document* doc);

struct Profile;

// [LastEdit] of VJW.INI: the file history read at start and written at exit.
void LoadFileHistory(Profile* profile);
void SaveFileHistory(Profile* profile);
