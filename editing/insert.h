// Text insertion.
#pragma once

#include <cstdint>

#include "textstore/document.h"

int RowColumnToLineOffset(Document* doc, int byteInRow, int32_t row);
int LineOffsetToRowColumn(Document* doc, int lineOffset, int32_t row, int* rowIndex);
void RedrawAfterEdit(Document* doc, int32_t oldRowCount, uint16_t oldLineFlags);
