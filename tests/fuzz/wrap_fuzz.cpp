// Feeds the wrapping engine arbitrary text and layouts: cutting a line row
// by row must cover it exactly, in as many rows as counting gives.
#include <cstdint>
#include <cstring>

#include "textstore/wrap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    static bool installed = false;
    if (!installed) {
        SetKinsokuChars(nullptr, nullptr);
        installed = true;
    }
    Document d{};
    d.Width = int16_t(data[0] % 120);
    d.TabStop = uint8_t(data[1] % 16);
    d.FixedPitch = data[2] & 1;
    d.CharWidth = uint8_t(data[2] >> 4);
    d.CharHeight = (data[2] & 2) ? 16 : 0;
    d.TopKinsoku = data[3] & 1;
    d.cntTopKinsoku = uint8_t((data[3] >> 1) & 3);
    d.BottomKinsoku = (data[3] >> 3) & 1;
    d.cntBottomKinsoku = uint8_t((data[3] >> 4) & 3);
    d.ReturnKinsoku = (data[3] >> 6) & 1;
    d.Wordwrap = data[4] & 1;
    d.WordwrapAll = (data[4] >> 1) & 1;
    if (data[4] & 4) {
        d.Dangake = 1;
        d.DangakeSteps[0] = {uint16_t(data[5] % 8), uint8_t(data[6])};
        d.DangakeSteps[1] = {uint16_t(data[5] % 8 + 3), uint8_t(data[7])};
    }
    const char* text = reinterpret_cast<const char*>(data + 8);
    int length = int(size - 8);
    if (length > 2048) length = 2048;
    int32_t first = data[5] % 4;
    int rows = WrapLine(&d, text, length, WRAP_COUNT_ROWS, nullptr, first);
    int cut = 0, at = 0;
    while (at < length) {
        int n = WrapLine(&d, text + at, length - at, WRAP_ROW_LENGTH, nullptr, first + cut);
        if (n <= 0 || n > length - at) __builtin_trap();
        at += n;
        cut++;
        if (cut > length + 1) __builtin_trap();
    }
    // Counting may add one empty row for a line end that does not hang.
    if (length > 0 && rows != cut && rows != cut + 1) __builtin_trap();
    return 0;
}
