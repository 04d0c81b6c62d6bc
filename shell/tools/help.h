// Help: the command handlers and what the frame calls.
#pragma once

#include "textstore/document.h"

void Help(Document* doc);
void Help1(Document* doc);
void Help2(Document* doc);
void Help3(Document* doc);
void Help4(Document* doc);
void Help5(Document* doc);
void HelpAll1(Document* doc);
void HelpAll2(Document* doc);
void HelpAll3(Document* doc);
void HelpAll4(Document* doc);
void HelpAll5(Document* doc);
void HelpIndex(Document* doc);
void HelpKeyWord(Document* doc);
void HelpKeywordFile(Document* doc);
void HelpOnCursor1(Document* doc);
void HelpOnCursor2(Document* doc);
void HelpOnCursor3(Document* doc);
void HelpOnCursor4(Document* doc);
void HelpOnCursor5(Document* doc);
void HelpUser1(Document* doc);
void HelpUser2(Document* doc);
void HelpUser3(Document* doc);
void CloseProgramHelp();
void OpenCommandHelp(unsigned id);
void OpenHelpKeyword(const char* keyword);
