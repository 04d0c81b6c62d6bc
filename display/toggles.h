// Display toggles: the command handlers.
#pragma once

#include "textstore/document.h"

void ModeArticleIndent(Document* doc);
void ModeMailText(Document* doc);
void ModeMailTextArticle(Document* doc);
void ModeMailTextAuto(Document* doc);
void ModePageLine(Document* doc);
void ModePrintComment(Document* doc);
void ModePrintEOF(Document* doc);
void ModePrintFold(Document* doc);
void ModePrintFunctionKey(Document* doc);
void ModePrintHScroll(Document* doc);
void ModePrintKeyword(Document* doc);
void ModePrintModify(Document* doc);
void ModePrintNumber(Document* doc);
void ModePrintReturn(Document* doc);
void ModePrintRuler(Document* doc);
void ModePrintStatusBar(Document* doc);
void ModePrintStatusLine(Document* doc);
void ModePrintString(Document* doc);
void ModePrintTab(Document* doc);
void ModePrintToolBar(Document* doc);
void ModePrintUnderEOF(Document* doc);
void ModePrintUnderline(Document* doc);
void ModePrintVScroll(Document* doc);
void ModePrintWidthRule(Document* doc);
void ModePrintZenSpace(Document* doc);
void ModeReadOnly(Document* doc);
void ModeTateYoko(Document* doc);
void ModeView(Document* doc);
