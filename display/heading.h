// Heading and itemised-line recognition.
#pragma once

#include "textstore/document.h"

int GetLineHangingIndent(Document* doc, const char* text, int length);
