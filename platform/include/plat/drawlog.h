// What was drawn on a surface, for tests, and surfaces written as PNG files
// for people.  While a surface records, every text run, fill, line and blit
// that a DC sends to it is kept in order with the clip that applied;
// nothing is kept when no one records.  Positions are device coordinates of
// the DC that drew (client coordinates for a window's client DC); origin
// says where that DC's (0, 0) lies on the surface.
#pragma once

#include <string>
#include <vector>
#include "win/types.h"

namespace plat {

struct Surface;

struct DrawRecord {
    enum Kind { Text, Fill, Line, Blit, Pixel };
    Kind kind = Fill;
    HWND window = 0;               // the window whose DC drew it, 0 for memory DCs
    POINT origin = {0, 0};         // the DC's (0, 0) on the surface
    RECT rect = {0, 0, 0, 0};      // text: its cell box; fill, blit: the target; line: its box
    POINT from = {0, 0};           // text: the reference point; line: first end
    POINT to = {0, 0};             // line: second end (exclusive, as LineTo draws)
    RECT clip = {0, 0, 0, 0};      // the clip box that applied (device coordinates)
    std::string text;              // Shift-JIS, as the caller passed it
    std::vector<int> advances;     // per byte, as ExtTextOut got them (empty when none)
    std::string face;              // the face the DC's font asked for
    int fontHeight = 0;            // the font's cell height in pixels
    int escapement = 0;            // tenths of a degree
    COLORREF color = 0;            // text colour, brush colour, pen colour
    COLORREF back = 0;             // background colour of text
    bool opaque = false;           // text drew its background
    unsigned long rop = 0;         // the raster operation (ROP2 for lines, ROP3 for fills/blits)
};

struct DrawLog {
    std::vector<DrawRecord> records;
};

// Starts (or restarts, clearing it) recording on a surface; the log belongs
// to the surface until DrawLogStop or the surface's end.
DrawLog* DrawLogStart(Surface* surface);
void DrawLogStop(Surface* surface);

// The text runs recorded so far joined in order, for simple assertions.
std::string DrawLogText(const DrawLog* log);

// Writes the surface as an 8-bit RGB PNG file; false when it cannot.
bool WritePng(const Surface* surface, const char* path);
// Reads a PNG written by WritePng (any 8-bit RGB or RGBA PNG) into a new surface.
Surface* ReadPng(const char* path);

}  // namespace plat
