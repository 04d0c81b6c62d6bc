// Icons and bitmaps from resources: LoadIcon (a module's .ico resources and
// the system icons), ExtractIcon (an .ico file, or the icon resources of a
// module the layer has loaded), CopyIcon, DestroyIcon, LoadBitmap, and the
// pixels of an icon that GDI's DrawIcon asks for.
//
// An icon is kept as 32-bit colour pixels with a mask (non-zero: the screen
// shows through), top row first.  Icons of resources and the system icons are
// shared: loading one twice gives the same handle, and DestroyIcon leaves them.
// Every read of an .ico or .bmp resource is bounded by the resource's size;
// an .ico file from outside is read whole (at most 1 MB) and parsed within
// the bytes read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <strings.h>
#include <vector>

#include "user/resources.h"

namespace {

constexpr HICON iconBase = 0xE000;   // icon handles are apart from GDI's objects

struct Icon {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;  // cursors
    std::vector<uint32_t> colour;
    std::vector<uint8_t> mask;
    bool shared = true;
    bool live = true;
};

std::vector<Icon>& Icons()
{
    static std::vector<Icon> icons;
    return icons;
}

std::map<const void*, HICON>& LoadedResources()
{
    static std::map<const void*, HICON> loaded;
    return loaded;
}

std::map<int, HICON>& SystemIcons()
{
    static std::map<int, HICON> loaded;
    return loaded;
}

HICON AddIcon(Icon icon)
{
    // Slots of destroyed icons are used again, so that icons made and
    // destroyed over a long run never exhaust the handles.
    for (size_t i = 0; i < Icons().size(); ++i) {
        if (!Icons()[i].live && !Icons()[i].shared) {
            Icons()[i] = std::move(icon);
            return (HICON)(iconBase + i);
        }
    }
    if (Icons().size() >= 0x1000) return 0;
    Icons().push_back(std::move(icon));
    return (HICON)(iconBase + Icons().size() - 1);
}

Icon* IconOf(HICON h)
{
    if (h < iconBase) return nullptr;
    size_t i = (size_t)(h - iconBase);
    if (i >= Icons().size() || !Icons()[i].live) return nullptr;
    return &Icons()[i];
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t Le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

// Reads a DIB (header, palette, XOR image, AND mask) of an icon entry.
bool ReadIconDib(const uint8_t* p, size_t size, Icon* out)
{
    if (size < 40) return false;
    uint32_t headerSize = Le32(p);
    int32_t w = (int32_t)Le32(p + 4), h2 = (int32_t)Le32(p + 8);
    unsigned bpp = Le16(p + 14);
    uint32_t compression = Le32(p + 16), used = Le32(p + 32);
    if (headerSize < 40 || headerSize > size || w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || compression != 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    int h = h2 / 2;
    size_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
    if (colours > 256) return false;
    size_t paletteAt = headerSize, bitsAt = paletteAt + colours * 4;
    size_t xorStride = ((size_t)w * bpp + 31) / 32 * 4, andStride = ((size_t)w + 31) / 32 * 4;
    if (bitsAt + xorStride * h + andStride * h > size) return false;
    out->width = w;
    out->height = h;
    out->colour.assign((size_t)w * h, 0);
    out->mask.assign((size_t)w * h, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = p + bitsAt + xorStride * (size_t)(h - 1 - y);
        const uint8_t* mrow = p + bitsAt + xorStride * h + andStride * (size_t)(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t c = 0;
            if (bpp <= 8) {
                unsigned bit = (unsigned)x * bpp;
                unsigned v = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (v < colours) {
                    const uint8_t* q = p + paletteAt + v * 4;
                    c = (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
                }
            } else {
                const uint8_t* q = row + (size_t)x * (bpp / 8);
                c = (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
            }
            out->colour[(size_t)y * w + x] = c;
            out->mask[(size_t)y * w + x] = (mrow[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return true;
}

// Reads an .ico or .cur file: the entry nearest to 32 x 32 with the most colours.
bool ReadIconFile(const uint8_t* p, size_t size, Icon* out)
{
    if (size < 6 || Le16(p) != 0 || (Le16(p + 2) != 1 && Le16(p + 2) != 2)) return false;
    unsigned count = Le16(p + 4);
    if (count == 0 || 6 + count * 16u > size) return false;
    int best = -1, bestScore = 1 << 30;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + i * 16;
        int w = e[0] ? e[0] : 256;
        int score = (w > 32 ? w - 32 : 32 - w) * 64 - e[6];
        if (score < bestScore) {
            bestScore = score;
            best = (int)i;
        }
    }
    const uint8_t* e = p + 6 + best * 16;
    uint32_t length = Le32(e + 8), offset = Le32(e + 12);
    if (length < 40) return false;
    if (offset >= size || length > size - offset) return false;
    if (!ReadIconDib(p + offset, length, out)) return false;
    if (Le16(p + 2) == 2) {
        out->hotX = Le16(e + 4) < out->width ? Le16(e + 4) : 0;
        out->hotY = Le16(e + 6) < out->height ? Le16(e + 6) : 0;
    }
    return true;
}

// The system icons, drawn here: a disk of the kind's colour with its sign.
Icon SystemIcon(int id)
{
    static constexpr const char* signs[] = {
        // 5 x 7 patterns of the signs: X (hand), ? (question), ! (exclamation), i (asterisk)
        "X...XX...X.X.X...X...X.X.X...XX...X", ".XXX.X...X....X..XX...X.........X..",
        "..X....X....X....X....X.........X..", "..X........XX....X....X....X...XXX.",
    };
    static_assert([] {
        for (const char* sign : signs)
            if (std::string_view(sign).size() != 35) return false;
        return true;
    }());
    Icon icon;
    icon.width = icon.height = 32;
    icon.colour.assign(32 * 32, 0);
    icon.mask.assign(32 * 32, 1);
    if (id == 32512) {
        // The application icon: a window with a title bar.
        for (int y = 4; y < 28; ++y)
            for (int x = 2; x < 30; ++x) {
                bool edge = y == 4 || y == 27 || x == 2 || x == 29;
                icon.mask[y * 32 + x] = 0;
                icon.colour[y * 32 + x] = edge ? 0 : (y < 10 ? 0x000080 : 0xFFFFFF);
            }
        return icon;
    }
    uint32_t colour = id == 32513 ? 0xFF0000 : id == 32515 ? 0xFFFF00 : 0x0000FF;
    uint32_t ink = id == 32515 ? 0x000000 : 0xFFFFFF;
    const char* sign = signs[(id - 32513) & 3];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int dx = x - 16, dy = y - 16;
            if (dx * dx + dy * dy > 15 * 15) continue;
            icon.mask[y * 32 + x] = 0;
            icon.colour[y * 32 + x] = colour;
            int sx = (x - 8) / 3, sy = (y - 6) / 3;
            if (x >= 8 && y >= 6 && sx < 5 && sy < 7 && (size_t)(sy * 5 + sx) < std::strlen(sign) && sign[sy * 5 + sx] == 'X') icon.colour[y * 32 + x] = ink;
        }
    return icon;
}

}  // namespace

namespace plat {

// GDI's DrawIcon takes an icon's pixels from here.
bool UserIconImage(HICON icon, int* width, int* height, const uint32_t** colour, const uint8_t** mask)
{
    Icon* i = IconOf(icon);
    if (!i) return false;
    *width = i->width;
    *height = i->height;
    *colour = i->colour.data();
    *mask = i->mask.data();
    return true;
}

}  // namespace plat

namespace {

// An .ico or .cur resource, loaded once and shared.
HICON LoadSharedIcon(const plat::ResourceEntry* e)
{
    auto it = LoadedResources().find(e->data);
    if (it != LoadedResources().end()) return it->second;
    Icon icon;
    if (!ReadIconFile(e->data, e->size, &icon)) return 0;
    HICON h = AddIcon(std::move(icon));
    if (h) LoadedResources()[e->data] = h;
    return h;
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    int id = 0;
    if (IS_INTRESOURCE(name)) id = (WORD)(uintptr_t)name;
    else if (name && name[0] == '#') id = std::atoi(name + 1);
    bool system = id >= 32512 && id <= 32516;
    // Instance 0 names the system icons; other names fall back to the
    // program's resources, as unbound instances do.
    if (!(system && instance == 0)) {
        if (const plat::ResourceEntry* e = plat::FindResourceEntry(instance, name, 3)) return LoadSharedIcon(e);
    }
    if (!system) return 0;
    auto it = SystemIcons().find(id);
    if (it != SystemIcons().end()) return it->second;
    HICON h = AddIcon(SystemIcon(id));
    if (h) SystemIcons()[id] = h;
    return h;
}

HICON CopyIcon(HINSTANCE, HICON icon)
{
    Icon* i = IconOf(icon);
    if (!i) return 0;
    Icon copy = *i;
    copy.shared = false;
    copy.live = true;
    return AddIcon(std::move(copy));
}

namespace {

constexpr long ICON_FILE_LIMIT = 1 << 20;

bool HasExtension(const char* file, const char* extension)
{
    size_t n = std::strlen(file), k = std::strlen(extension);
    return n > k && strcasecmp(file + n - k, extension) == 0;
}

// An icon of its own (DestroyIcon frees it) from the bytes of an .ico image.
HICON OwnIcon(const uint8_t* p, size_t size)
{
    Icon icon;
    if (!ReadIconFile(p, size, &icon)) return 0;
    icon.shared = false;
    return AddIcon(std::move(icon));
}

}  // namespace

HICON ExtractIcon(HINSTANCE, LPCSTR file, UINT index)
{
    // Index -1 (as the 16-bit or the 32-bit value) asks for the count.
    bool count = index == 0xFFFFu || index == 0xFFFFFFFFu;
    if (!file || !file[0]) return 0;
    if (HasExtension(file, ".DLL") || HasExtension(file, ".EXE")) {
        // Only modules the layer has loaded are looked into: a library is
        // never loaded (its code never run) for the sake of its icons.
        HMODULE module = GetModuleHandle(file);
        if (!module) return plat::FileExistsForIcons(file) ? (HICON)1 : 0;
        int n = plat::CountModuleResources(module, 3);
        if (count) return (HICON)n;
        if (int(index) >= n) return 0;
        const plat::ResourceEntry* e = plat::ModuleResourceAt(module, 3, int(index));
        return e ? OwnIcon(e->data, e->size) : 0;
    }
    std::vector<uint8_t> bytes;
    int got = plat::ReadFileForIcons(file, ICON_FILE_LIMIT, &bytes);
    if (got < 0) return 0;                                    // no such file
    bool isIcon = bytes.size() >= 6 && Le16(bytes.data()) == 0 && Le16(bytes.data() + 2) == 1 && Le16(bytes.data() + 4) > 0;
    if (!isIcon || got == 0) return (HICON)1;                 // a file without icons
    if (count) return (HICON)1;
    if (index != 0) return 0;
    return OwnIcon(bytes.data(), bytes.size());
}

BOOL DestroyIcon(HICON icon)
{
    Icon* i = IconOf(icon);
    if (!i) return FALSE;
    if (!i->shared) {
        i->live = false;
        i->colour.clear();
        i->mask.clear();
    }
    return TRUE;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    const plat::ResourceEntry* e = plat::FindResourceEntry(instance, name, 2);
    if (!e) return 0;
    const uint8_t* p = e->data;
    size_t size = e->size;
    // The resource holds a .bmp file; skip its 14-byte file header.
    if (size >= 14 && p[0] == 'B' && p[1] == 'M') {
        p += 14;
        size -= 14;
    }
    if (size < 40) return 0;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.biSize < 40 || h.biSize > size || h.biWidth <= 0 || h.biWidth > 16384 || h.biHeight == 0 ||
        (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32))
        return 0;
    size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    size_t stride = ((size_t)h.biWidth * h.biBitCount + 31) / 32 * 4;
    size_t rows = (size_t)(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    size_t bitsAt = h.biSize + colours * 4;
    if (colours > 256 || h.biCompression != 0 || bitsAt + stride * rows > size) return 0;
    // BITMAPINFO wants the header and the palette together, as they lie here;
    // copied so that GDI reads them aligned.
    std::vector<uint32_t> copy((size + 3) / 4);
    std::memcpy(copy.data(), p, size);
    const uint8_t* aligned = (const uint8_t*)copy.data();
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateDIBitmap(screen, &h, CBM_INIT, aligned + bitsAt, (const BITMAPINFO*)aligned, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return bitmap;
}

namespace plat {

HCURSOR LoadResourceCursor(HINSTANCE instance, LPCSTR name)
{
    const ResourceEntry* e = FindResourceEntry(instance, name, 1);
    return e ? LoadSharedIcon(e) : 0;
}

bool GetCursorPicture(HCURSOR cursor, CursorPicture* out)
{
    const Icon* i = IconOf(cursor);
    if (!i || i->colour.empty()) return false;
    *out = CursorPicture{i->width, i->height, i->hotX, i->hotY, i->colour.data(), i->mask.data()};
    return true;
}

}  // namespace plat
