// The draw log of surfaces and PNG files of surfaces.
//
// A DC adds a record to its surface's log only while the surface records;
// the checks cost one pointer test otherwise.  PNG files are 8-bit RGB.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include "win.h"
#include "gdi/fonts.h"
#include "gdi/records.h"
#include "plat/drawlog.h"

namespace gdi {

using plat::DrawRecord;

// Appends a record holding what all kinds share and returns it for the caller to fill in, or null
// when the surface is absent or not recording. The pointer goes into the log's own storage, so the
// Log functions finish with it before another record is added.
static DrawRecord* NewRecord(DC* dc, DrawRecord::Kind kind) {
    if (!dc->surface || !dc->surface->log) return nullptr;
    dc->surface->log->records.emplace_back();
    DrawRecord& r = dc->surface->log->records.back();
    r.kind = kind;
    r.window = dc->hwnd;
    r.origin = dc->origin;
    RECT box = ClipBox(dc);
    // The clip is kept relative to the DC's origin: with the origin at (100, 50), a box of {110,
    // 60, 200, 90} is stored as {10, 10, 100, 40}. The rectangles the callers pass in are stored
    // as given.
    r.clip = RECT{box.left - dc->origin.x, box.top - dc->origin.y, box.right - dc->origin.x, box.bottom - dc->origin.y};
    return &r;
}

void LogFill(DC* dc, RECT device, COLORREF color, DWORD rop) {
    if (DrawRecord* r = NewRecord(dc, DrawRecord::Fill)) {
        r->rect = device;
        r->color = color;
        r->rop = rop;
    }
}

void LogLine(DC* dc, POINT from, POINT to, COLORREF color, int rop2) {
    if (DrawRecord* r = NewRecord(dc, DrawRecord::Line)) {
        r->from = from;
        r->to = to;
        // The right and bottom edges are exclusive, so a level or upright line still has an area:
        // from (10, 5) to (3, 5) gives {3, 5, 11, 6}.
        r->rect = RECT{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                       std::max(from.y, to.y) + 1};
        r->color = color;
        // For a line this holds the binary raster operation, so a reader must look at the kind
        // before interpreting rop.
        r->rop = (unsigned long)rop2;
    }
}

void LogBlit(DC* dc, RECT device, DWORD rop) {
    if (DrawRecord* r = NewRecord(dc, DrawRecord::Blit)) {
        r->rect = device;
        r->rop = rop;
    }
}

// The count is in bytes of text, and advances, when given, must hold as many entries. Null text is
// logged as an empty string.
void LogText(DC* dc, POINT ref, RECT cell, const char* text, int count, const int* advances, bool opaque) {
    DrawRecord* r = NewRecord(dc, DrawRecord::Text);
    if (!r) return;
    r->from = ref;
    r->rect = cell;
    r->text.assign(text ? text : "", text ? (size_t)count : 0);
    if (advances) r->advances.assign(advances, advances + count);
    if (Font* font = FontOf(dc->state.font)) {
        // A face name may fill its whole array with no terminator; the extra zero byte ends it.
        char face[LF_FACESIZE + 1] = {};
        memcpy(face, font->logFont.lfFaceName, LF_FACESIZE);
        r->face = face;
        r->escapement = font->logFont.lfEscapement;
    }
    // This is the realised cell height in pixels, not the height asked for: a font of height 0 is
    // logged as 16.
    if (FontFace* f = FaceOfDC(dc)) r->fontHeight = f->height;
    r->color = dc->state.textColor;
    r->back = dc->state.bkColor;
    r->opaque = opaque;
}

}  // namespace gdi

namespace plat {

// Starting again while recording empties the same log, so earlier pointers to it stay valid. The
// surface owns the log until DrawLogStop deletes it.
DrawLog* DrawLogStart(Surface* surface) {
    if (!surface) return nullptr;
    if (!surface->log) surface->log = new DrawLog;
    surface->log->records.clear();
    return surface->log;
}

void DrawLogStop(Surface* surface) {
    if (!surface) return;
    delete surface->log;
    // The null pointer is what turns recording off in NewRecord.
    surface->log = nullptr;
}

// Joins the strings in drawing order with nothing between them; text drawn twice appears twice.
std::string DrawLogText(const DrawLog* log) {
    std::string all;
    if (!log) return all;
    for (const DrawRecord& r : log->records)
        if (r.kind == DrawRecord::Text) all += r.text;
    return all;
}

bool WritePng(const Surface* surface, const char* path) {
    if (!surface || !path || surface->width <= 0 || surface->height <= 0) return false;
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row((size_t)surface->width * 3);
    bool ok = false;
    // A libpng error jumps back here with a nonzero value, which skips the block and goes on to
    // the cleanup with ok still false.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)surface->width, (png_uint_32)surface->height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < surface->height; ++y) {
            const uint32_t* p = surface->pixels + (size_t)y * surface->width;
            for (int x = 0; x < surface->width; ++x) {
                // The pixel 0x00112233 is written as the bytes 11, 22, 33; the top byte is
                // dropped.
                row[3 * x] = (png_byte)(p[x] >> 16);
                row[3 * x + 1] = (png_byte)(p[x] >> 8);
                row[3 * x + 2] = (png_byte)p[x];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered data may reach the disk only now, so a failed close counts as a failed write.
    if (fclose(file) != 0) ok = false;
    return ok;
}

Surface* ReadPng(const char* path) {
    if (!path) return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Kept volatile: libpng reports errors by longjmp.
    Surface* volatile surface = nullptr;
    std::vector<png_byte> row;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        // These four conversions bring palette, grey, 16-bit and alpha images to plain 8-bit RGB.
        // They must be set before png_read_update_info, which makes the row size reflect them.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        int w = (int)png_get_image_width(png, info), h = (int)png_get_image_height(png, info);
        // An image outside these limits is not a libpng error: nothing is created and null is
        // returned.
        if (w > 0 && h > 0 && w <= 16384 && h <= 16384 && png_get_rowbytes(png, info) == (size_t)w * 3) {
            surface = SurfaceCreate(w, h);
            row.resize((size_t)w * 3);
            for (int y = 0; y < h; ++y) {
                png_read_row(png, row.data(), nullptr);
                for (int x = 0; x < w; ++x)
                    surface->pixels[(size_t)y * w + x] =
                        ((uint32_t)row[3 * x] << 16) | ((uint32_t)row[3 * x + 1] << 8) | row[3 * x + 2];
            }
        }
    } else {
        // Reached when setup failed or libpng jumped back, perhaps midway through the rows; a
        // half-filled surface is not handed out.
        SurfaceDestroy(surface);
        surface = nullptr;
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    fclose(file);
    return surface;
}

}  // namespace plat
