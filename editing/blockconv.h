// Block conversions and indentation: the command handlers.
#pragma once

#include "textstore/document.h"

void BlockIndent(Document* doc);
void BlockToCapital(Document* doc);
void BlockToHankaku(Document* doc);
void BlockToHiragana(Document* doc);
void BlockToKatakana(Document* doc);
void BlockToSmall(Document* doc);
void BlockToSpace(Document* doc);
void BlockToTab(Document* doc);
void BlockToZenHan(Document* doc);
void BlockToZenkaku(Document* doc);
void BlockUnindent(Document* doc);
