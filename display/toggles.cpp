// Display toggles.  Stand-in: the commands are not built yet.
#include "display/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)toggles.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ModeArticleIndent(Document*) { CommandErrorFlag = 1; }
void ModeMailText(Document*) { CommandErrorFlag = 1; }
void ModeMailTextArticle(Document*) { CommandErrorFlag = 1; }
void ModeMailTextAuto(Document*) { CommandErrorFlag = 1; }
void ModePageLine(Document*) { CommandErrorFlag = 1; }
void ModePrintComment(Document*) { CommandErrorFlag = 1; }
void ModePrintEOF(Document*) { CommandErrorFlag = 1; }
void ModePrintFold(Document*) { CommandErrorFlag = 1; }
void ModePrintFunctionKey(Document*) { CommandErrorFlag = 1; }
void ModePrintHScroll(Document*) { CommandErrorFlag = 1; }
void ModePrintKeyword(Document*) { CommandErrorFlag = 1; }
void ModePrintModify(Document*) { CommandErrorFlag = 1; }
void ModePrintNumber(Document*) { CommandErrorFlag = 1; }
void ModePrintReturn(Document*) { CommandErrorFlag = 1; }
void ModePrintRuler(Document*) { CommandErrorFlag = 1; }
void ModePrintStatusBar(Document*) { CommandErrorFlag = 1; }
void ModePrintStatusLine(Document*) { CommandErrorFlag = 1; }
void ModePrintString(Document*) { CommandErrorFlag = 1; }
void ModePrintTab(Document*) { CommandErrorFlag = 1; }
void ModePrintToolBar(Document*) { CommandErrorFlag = 1; }
void ModePrintUnderEOF(Document*) { CommandErrorFlag = 1; }
void ModePrintUnderline(Document*) { CommandErrorFlag = 1; }
void ModePrintVScroll(Document*) { CommandErrorFlag = 1; }
void ModePrintWidthRule(Document*) { CommandErrorFlag = 1; }
void ModePrintZenSpace(Document*) { CommandErrorFlag = 1; }
void ModeReadOnly(Document*) { CommandErrorFlag = 1; }
void ModeTateYoko(Document*) { CommandErrorFlag = 1; }
void ModeView(Document*) { CommandErrorFlag = 1; }

// Stand-in: the scroll bars are not shown or hidden by the settings yet.
void ApplyVScrollBar(Document*) {}
// Stand-in: the scroll bars are not shown or hidden by the settings yet.
void ApplyHScrollBar(Document*) {}
