// Expands arbitrary rows into cells under switches taken from the input:
// no row may crash the expansion or reach past the painter's buffers.
#include <cstdint>
#include <cstring>

#include "display/cells.h"
#include "textstore/document.h"
#include "textstore/kanjiconv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static Document doc;
    uint8_t switches = data[0];
    doc.TabStop = (data[1] & 1) ? 4 : 8;
    doc.FixedPitch = switches & 1;
    doc.PrintTab = (switches >> 1) & 1;
    doc.PrintZenSpace = (switches >> 2) & 1;
    doc.ColorKeyword = (switches >> 3) & 1;
    doc.TateYoko = doc.Kumimoji = (switches >> 4) & 1;
    SetEscapeSwitch((switches >> 5) & 1);
    data += 2;
    size -= 2;
    // A row is at most one line of 2,048 bytes; keep one byte of slack past it.
    static char text[2049 + 21];
    size_t n = size > 2048 ? 2048 : size;
    std::memcpy(text, data, n);
    std::memset(text + n, 0, sizeof text - n);
    int rowLength = int(n > 20 ? n - 20 : n);
    static char cells[CELL_BUFFER_SIZE];
    static uint8_t attributes[CELL_BUFFER_SIZE];
    ResetRowCarry();
    for (int pass = 0; pass < 2; ++pass)
        ExpandRowCells(&doc, text, rowLength, int(n), cells, attributes, pass == 0, 0, nullptr, 0);
    return 0;
}
