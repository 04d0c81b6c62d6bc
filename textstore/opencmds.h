// Open commands: the command handlers.
#pragma once

#include "textstore/document.h"

void FileEditKeyFile(Document* doc);
void FileNew(Document* doc);
void FileOpen(Document* doc);
void FileOpen2(Document* doc);
void FileOpenVJ(Document* doc);
void FileOpenCommon(Document* doc);
