// Headline tests and caption search: the command handlers.
#pragma once

#include "textstore/document.h"

void SearchBracketDown(Document* doc);
void SearchBracketUp(Document* doc);
void SearchCaptionDown(Document* doc);
void SearchCaptionUp(Document* doc);
