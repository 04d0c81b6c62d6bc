// Writes the resource script of the icon library "vjicon.dll" and the icons
// it names:
//   icongen -o <directory> -t <command table source>
// The script gives every command of the table its default tooltip (string
// resource of the command id: the table's description, else its English
// name) and holds the button icons drawn here, each named like its command,
// and the icon "Rudovod" for commands without one of their own.
//
// An icon is 32 x 32 in the 16 colours of the original system: the picture
// stays in rows 2..19, which a 22-pixel button shows, and rows 23..29 carry
// the command's short name in a 5 x 7 font, which 32-pixel buttons (icons
// with names) show as well.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "resources/generator/cmdrows.h"

namespace {

enum Colour : uint32_t {
    K = 0x000000, W = 0xFFFFFF, L = 0xC0C0C0, D = 0x808080, R = 0xFF0000, M = 0x800000, Y = 0xFFFF00,
    O = 0x808000, G = 0x00C000, B = 0x0000FF, N = 0x000080, C = 0x00FFFF, T = 0x008080,
};

struct Canvas {
    std::array<uint32_t, 32 * 32> Pixel{};
    std::array<bool, 32 * 32> Clear;  // the screen shows through
    Canvas() { Clear.fill(true); }

    void Set(int x, int y, uint32_t c)
    {
        if (x < 0 || y < 0 || x > 31 || y > 31) return;
        Pixel[size_t(y * 32 + x)] = c;
        Clear[size_t(y * 32 + x)] = false;
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t c)
    {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) Set(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, uint32_t c)
    {
        Line(x0, y0, x1, y0, c);
        Line(x0, y1, x1, y1, c);
        Line(x0, y0, x0, y1, c);
        Line(x1, y0, x1, y1, c);
    }
    void Box(int x0, int y0, int x1, int y1, uint32_t inside, uint32_t edge = K)
    {
        Fill(x0, y0, x1, y1, inside);
        Frame(x0, y0, x1, y1, edge);
    }
    void Line(int x0, int y0, int x1, int y1, uint32_t c)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int e = dx + dy;;) {
            Set(x0, y0, c);
            if (x0 == x1 && y0 == y1) return;
            const int e2 = 2 * e;
            if (e2 >= dy) e += dy, x0 += sx;
            if (e2 <= dx) e += dx, y0 += sy;
        }
    }
    // Pixels whose centres lie between the radii r0 and r1 around (cx, cy)
    // and for which keep(x, y) holds.
    void Ring(double cx, double cy, double r0, double r1, uint32_t c,
              const std::function<bool(int, int)>& keep = nullptr)
    {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                const double d = std::hypot(x - cx, y - cy);
                if (d >= r0 && d <= r1 && (!keep || keep(x, y))) Set(x, y, c);
            }
    }
    // A polygon filled by the even-odd rule at the pixel centres.
    void Polygon(const std::vector<std::pair<double, double>>& p, uint32_t c)
    {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                const double px = x + 0.5, py = y + 0.5;
                bool in = false;
                for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                    if ((p[i].second > py) != (p[j].second > py) &&
                        px < (p[j].first - p[i].first) * (py - p[i].second) / (p[j].second - p[i].second) + p[i].first)
                        in = !in;
                }
                if (in) Set(x, y, c);
            }
    }
};

// Capital letters of 5 x 7 pixels, row by row.
struct Glyph {
    char Letter;
    const char* Rows;
};
constexpr Glyph FONT[] = {
    {'A', ".XXX.X...XX...XXXXXXX...XX...XX...X"}, {'C', ".XXX.X...XX....X....X....X...X.XXX."},
    {'D', "XXXX.X...XX...XX...XX...XX...XXXXX."}, {'E', "XXXXXX....X....XXXX.X....X....XXXXX"},
    {'F', "XXXXXX....X....XXXX.X....X....X...."}, {'I', ".XXX...X....X....X....X....X...XXX."},
    {'L', "X....X....X....X....X....X....XXXXX"}, {'N', "X...XXX..XX.X.XX..XXX...XX...XX...X"},
    {'O', ".XXX.X...XX...XX...XX...XX...X.XXX."}, {'P', "XXXX.X...XX...XXXXX.X....X....X...."},
    {'R', "XXXX.X...XX...XXXXX.X.X..X..X.X...X"}, {'S', ".XXXXX....X.....XXX.....X....XXXXX."},
    {'T', "XXXXX..X....X....X....X....X....X.."}, {'U', "X...XX...XX...XX...XX...XX...X.XXX."},
    {'V', "X...XX...XX...XX...XX...X.X.X...X.."}, {'W', "X...XX...XX...XX.X.XX.X.XX.X.X.X.X."},
    {'X', "X...XX...X.X.X...X...X.X.X...XX...X"}, {'Y', "X...XX...X.X.X...X....X....X....X.."},
};

bool Label(Canvas& c, const std::string& text)
{
    const int width = int(text.size()) * 6 - 1;
    int x = (32 - width) / 2;
    for (char ch : text) {
        const Glyph* g = nullptr;
        for (const Glyph& f : FONT)
            if (f.Letter == ch) g = &f;
        if (!g) return false;
        for (int row = 0; row < 7; row++)
            for (int col = 0; col < 5; col++)
                if (g->Rows[row * 5 + col] == 'X') c.Set(x + col, 23 + row, N);
        x += 6;
    }
    return true;
}

// Pieces the pictures share.
void Page(Canvas& c, int x0, int y0, int x1, int y1, bool lines = true)
{
    // A sheet with its top right corner folded down.
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (x - (x1 - 4) <= y - y0) c.Set(x, y, W);
    c.Line(x0, y0, x1 - 4, y0, K);
    c.Line(x0, y0, x0, y1, K);
    c.Line(x0, y1, x1, y1, K);
    c.Line(x1, y0 + 4, x1, y1, K);
    c.Line(x1 - 4, y0, x1, y0 + 4, K);
    c.Line(x1 - 4, y0, x1 - 4, y0 + 4, K);
    c.Line(x1 - 4, y0 + 4, x1, y0 + 4, K);
    if (lines)
        for (int y = y0 + 3; y <= y1 - 2; y += 2) c.Line(x0 + 2, y, y <= y0 + 5 ? x1 - 6 : x1 - 2, y, D);
}

void Window(Canvas& c, int x0, int y0, int x1, int y1, uint32_t title = N)
{
    c.Box(x0, y0, x1, y1, W);
    c.Fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, title);
    c.Line(x0, y0 + 3, x1, y0 + 3, K);
}

void Magnifier(Canvas& c, double cx, double cy, double r)
{
    c.Ring(cx, cy, 0, r - 1.2, C);
    c.Ring(cx, cy, r - 1.2, r + 0.3, K);
    const int x = int(cx + r * 0.7), y = int(cy + r * 0.7);
    for (int i = 0; i < 6; i++) {
        c.Set(x + i, y + i, M);
        c.Set(x + i + 1, y + i, M);
        c.Set(x + i, y + i + 1, M);
    }
}

void Arrow(Canvas& c, double x, double y, int dx, int dy, double size, uint32_t colour)
{
    // A triangle pointing along (dx, dy) with its tip at (x, y).
    const double bx = x - dx * size, by = y - dy * size;
    c.Polygon({{x, y}, {bx + dy * size, by + dx * size}, {bx - dy * size, by - dx * size}}, colour);
}

// A curved arrow over the top of a circle, its head at the left (or right).
void TurnArrow(Canvas& c, bool left)
{
    const double cx = 16, cy = 14;
    c.Ring(cx, cy, 4.5, 7.5, left ? B : G, [&](int x, int y) { return y + 0.5 <= cy + 1 && (left ? x >= 9 : x <= 22); });
    c.Ring(cx, cy, 7.5, 8.5, K, [&](int, int y) { return y + 0.5 <= cy + 1; });
    c.Ring(cx, cy, 3.5, 4.5, K, [&](int, int y) { return y + 0.5 <= cy + 1; });
    const double tip = left ? 10 : 22;
    Arrow(c, tip, 20.5, 0, 1, 5, K);
    Arrow(c, tip, 19.3, 0, 1, 3.6, left ? B : G);
}

struct Icon {
    const char* Name;  // the command's English name, or "Rudovod"
    const char* Label;
    void (*Draw)(Canvas&);
};

const Icon ICONS[] = {
    {"FileOpen", "OPEN", [](Canvas& c) {
         c.Box(4, 6, 11, 8, Y);
         c.Box(4, 8, 23, 19, O);
         c.Polygon({{7, 11.5}, {28.5, 11.5}, {24.5, 19.5}, {4.5, 19.5}}, Y);
         c.Line(7, 11, 28, 11, K);
         c.Line(28, 11, 24, 19, K);
         c.Line(7, 11, 4, 19, K);
         c.Line(4, 19, 24, 19, K);
     }},
    {"FileClose", "CLOSE", [](Canvas& c) {
         Page(c, 6, 2, 21, 19);
         for (int i = 0; i < 9; i++) {
             c.Fill(16 + i, 10 + i, 17 + i, 11 + i, R);
             c.Fill(24 - i, 10 + i, 25 - i, 11 + i, R);
         }
     }},
    {"FileList", "LIST", [](Canvas& c) {
         Page(c, 12, 2, 25, 15, false);
         Page(c, 9, 4, 22, 17, false);
         Page(c, 6, 6, 19, 19);
     }},
    {"FileLastList", "LAST", [](Canvas& c) {
         Page(c, 5, 2, 18, 19);
         c.Ring(21, 13, 0, 6.5, W);
         c.Ring(21, 13, 5.5, 6.8, K);
         c.Line(21, 13, 21, 9, K);
         c.Line(21, 13, 24, 14, R);
     }},
    {"Undo", "UNDO", [](Canvas& c) { TurnArrow(c, true); }},
    {"UndoUndo", "REDO", [](Canvas& c) { TurnArrow(c, false); }},
    {"SearchString", "FIND", [](Canvas& c) { Magnifier(c, 13, 10, 7); }},
    {"SearchRepeatDown", "DOWN", [](Canvas& c) {
         Magnifier(c, 10, 8, 5.5);
         Arrow(c, 23.5, 19.5, 0, 1, 6, B);
         c.Fill(21, 5, 25, 13, B);
     }},
    {"SearchRepeatUp", "UP", [](Canvas& c) {
         Magnifier(c, 10, 8, 5.5);
         Arrow(c, 23.5, 2.5, 0, -1, 6, B);
         c.Fill(21, 9, 25, 17, B);
     }},
    {"BlockSelect", "SEL", [](Canvas& c) {
         c.Box(4, 3, 27, 19, W);
         for (int y = 5; y <= 17; y += 3) c.Line(6, y, 25, y, D);
         c.Fill(9, 7, 25, 9, N);
         c.Fill(6, 10, 20, 12, N);
         c.Line(10, 8, 23, 8, W);
         c.Line(7, 11, 18, 11, W);
     }},
    {"BlockCut", "CUT", [](Canvas& c) {
         c.Line(11, 2, 18, 13, D), c.Line(12, 2, 19, 13, K);
         c.Line(20, 2, 13, 13, D), c.Line(19, 2, 12, 13, K);
         c.Ring(10, 16, 2, 3.6, R);
         c.Ring(21, 16, 2, 3.6, R);
         c.Set(15, 9, K), c.Set(16, 9, K);
     }},
    {"BlockCopy", "COPY", [](Canvas& c) {
         Page(c, 4, 2, 17, 14);
         Page(c, 13, 7, 26, 19);
     }},
    {"BlockPaste", "PASTE", [](Canvas& c) {
         c.Box(5, 4, 20, 19, O);
         c.Box(9, 2, 16, 5, L);
         Page(c, 13, 8, 26, 19);
     }},
    {"WindowNext", "NEXT", [](Canvas& c) {
         Window(c, 4, 3, 17, 14, D);
         Window(c, 10, 8, 23, 19);
         Arrow(c, 29.5, 6, 1, 0, 4, G);
         c.Fill(20, 5, 25, 6, G);
     }},
    {"WindowTileTate2", "TILET", [](Canvas& c) {
         Window(c, 4, 2, 27, 10);
         Window(c, 4, 11, 27, 19, D);
     }},
    {"WindowTileYoko2", "TILEY", [](Canvas& c) {
         Window(c, 3, 2, 15, 19);
         Window(c, 16, 2, 28, 19, D);
     }},
    {"WindowCascade", "CASC", [](Canvas& c) {
         Window(c, 4, 2, 17, 11, D);
         Window(c, 8, 6, 21, 15, D);
         Window(c, 12, 10, 27, 19);
     }},
    {"FileSave", "SAVE", [](Canvas& c) {
         c.Box(6, 3, 25, 19, N);
         c.Box(10, 3, 21, 9, L);
         c.Fill(17, 4, 19, 8, N);
         c.Box(9, 12, 22, 19, W);
     }},
    {"FileNew", "NEW", [](Canvas& c) {
         Page(c, 8, 2, 23, 19, false);
         c.Line(20, 11, 26, 17, Y), c.Line(26, 11, 20, 17, Y);
         c.Line(23, 10, 23, 18, Y), c.Line(19, 14, 27, 14, Y);
     }},
    {"FilePrint", "PRINT", [](Canvas& c) {
         Page(c, 9, 2, 22, 10, false);
         c.Box(4, 9, 27, 17, L);
         c.Fill(5, 16, 26, 16, D);
         c.Set(24, 11, G);
         c.Box(8, 14, 23, 19, W);
     }},
    {"Rudovod", "", [](Canvas& c) {
         // A star: the button of a command without a picture of its own.
         std::vector<std::pair<double, double>> p;
         for (int i = 0; i < 10; i++) {
             const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 4.4 : 10.0;
             p.push_back({16 + r * std::cos(a), 11.5 + r * std::sin(a)});
         }
         c.Polygon(p, K);
         for (auto& q : p) q = {16 + (q.first - 16) * 0.8, 11.5 + (q.second - 11.5) * 0.8};
         c.Polygon(p, Y);
     }},
};

void Put16(std::string& s, unsigned v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// The .ico file of one 32 x 32 image of 32 bits per pixel with its mask.
// (The alpha byte of a shown pixel is 255, for readers that take it.)
std::string IcoFile(const Canvas& c)
{
    std::string dib;
    Put32(dib, 40), Put32(dib, 32), Put32(dib, 64);
    Put16(dib, 1), Put16(dib, 32);
    for (int i = 0; i < 6; i++) Put32(dib, 0);
    for (int y = 31; y >= 0; y--)
        for (int x = 0; x < 32; x++) Put32(dib, c.Clear[size_t(y * 32 + x)] ? 0 : 0xFF000000u | c.Pixel[size_t(y * 32 + x)]);
    for (int y = 31; y >= 0; y--) {
        uint32_t bits = 0;
        for (int x = 0; x < 32; x++)
            if (c.Clear[size_t(y * 32 + x)]) bits |= 1u << (31 - x);
        for (int k = 3; k >= 0; k--) dib += char(bits >> (8 * k) & 0xFF);
    }
    std::string file;
    Put16(file, 0), Put16(file, 1), Put16(file, 1);
    file += char(32), file += char(32), file += char(0), file += char(0);
    Put16(file, 1), Put16(file, 32);
    Put32(file, uint32_t(dib.size())), Put32(file, 22);
    return file + dib;
}

std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"') out += "\"\"";
        else if (ch == '\\') out += "\\\\";
        else out += ch;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir, table;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) dir = argv[++i];
        else if (a == "-t" && i + 1 < argc) table = argv[++i];
    }
    if (dir.empty() || table.empty()) {
        std::cerr << "usage: icongen -o <directory> -t <command table>\n";
        return 2;
    }
    const std::vector<CommandRowText> rows = ReadCommandRows(table);
    if (rows.empty()) {
        std::cerr << "icongen: no commands in " << table << "\n";
        return 1;
    }
    std::string script = "// Generated by icongen from the command table; do not edit.\n";
    for (const Icon& icon : ICONS) {
        Canvas c;
        icon.Draw(c);
        if (!Label(c, icon.Label)) {
            std::cerr << "icongen: no letters for the name " << icon.Label << "\n";
            return 1;
        }
        const std::string file = std::string(icon.Name) + ".ico";
        std::ofstream out(dir + "/" + file, std::ios::binary | std::ios::trunc);
        out << IcoFile(c);
        if (!out) {
            std::cerr << "icongen: cannot write " << dir << "/" << file << "\n";
            return 1;
        }
        script += Quote(icon.Name) + " ICON " + Quote(file) + "\n";
    }
    script += "\nSTRINGTABLE\nBEGIN\n";
    for (const CommandRowText& row : rows)
        if (row.Id >= 1000 && row.Id <= 4999)
            script += "    " + std::to_string(row.Id) + ", " + Quote(row.Description.empty() ? row.Name : row.Description) + "\n";
    script += "END\n";
    std::ofstream out(dir + "/vjicon.rc", std::ios::binary | std::ios::trunc);
    out << script;
    return out ? 0 : 1;
}
