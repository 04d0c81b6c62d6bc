// Line breaks and special characters: the command handlers.
#pragma once

#include "textstore/document.h"

void CharChangeAlpha(Document* doc);
void CharChangeJisToSjis(Document* doc);
void CharControl(Document* doc);
void CharDate(Document* doc);
void CharFormFeed(Document* doc);
void CharLine(Document* doc);
void CharMerge(Document* doc);
void CharPReturn(Document* doc);
void CharReturn(Document* doc);
void CharReturn2(Document* doc);
void CharSplit(Document* doc);
void CharTab(Document* doc);
void CharTime(Document* doc);
