// Outline lists and the List commands: the command handlers.
#pragma once

#include "textstore/document.h"

void ListCaption(Document* doc);
void ListCase(Document* doc);
void ListCLanguage(Document* doc);
void ListComment(Document* doc);
void ListFunction(Document* doc);
void ListIncludeDefine(Document* doc);
void ListMark(Document* doc);
void ListPreprocessor(Document* doc);
void ListStruct(Document* doc);
void ListUser(Document* doc);
void ListUserInput(Document* doc);

// Frees the outline store at exit.
void FreeOutline();
