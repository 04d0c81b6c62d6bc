// Reading dialog templates: the original byte layout (see win/dialog.h) into
// plain records.  Every read is bounded, so a template cut short or made
// wrongly at run time is refused instead of read past its end.
#include "user/dialogtemplate.h"

#include <cstring>

namespace {

// Converts between the packed bytes of a dialog template and plain records, in both directions.
// Reader consumes bytes in order and keeps a failure flag that is never set back, so
// ParseDialogTemplate can read field after field and return the flag at the end. TemplateWriter
// emits the same field order: Begin writes the header, then each Item call appends a control and
// raises the count kept in the header. A change to the layout has to be made on both sides.
struct Reader {
    const BYTE* p;
    size_t left;
    bool ok = true;

    unsigned U8()
    {
        if (left < 1) { ok = false; return 0; }
        --left;
        return *p++;
    }
    // Low byte first; reading it in its own statement fixes the order, which the operands of |
    // would not guarantee.
    unsigned U16() { unsigned lo = U8(); return lo | (U8() << 8); }
    DWORD U32() { DWORD lo = U16(); return lo | ((DWORD)U16() << 16); }
    std::string Str()
    {
        const void* end = std::memchr(p, 0, left);
        // No terminator within the remaining bytes: left becomes 0, so later reads fail too
        // instead of resuming inside the string.
        if (!end) { ok = false; left = 0; return {}; }
        size_t n = (const BYTE*)end - p;
        std::string s((const char*)p, n);
        p += n + 1;
        left -= n + 1;
        return s;
    }
    // A name or number field: 0xFF and a 16-bit number, or a string.
    std::string NameOrId(bool* isId, WORD* id)
    {
        *isId = false;
        *id = 0;
        if (left >= 1 && *p == 0xFF) {
            U8();
            *isId = true;
            *id = (WORD)U16();
            return {};
        }
        return Str();
    }
};

const char* const predefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

}  // namespace

namespace plat {

// On failure out may be partly filled, so its contents count only when the result is true.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out)
{
    if (data == nullptr) return false;
    Reader r{(const BYTE*)data, size};
    *out = DialogTemplate{};
    out->style = r.U32();
    unsigned count = r.U8();
    // The cast through int16_t restores the sign: 0xFFFF becomes -1, not 65535.
    out->x = (int16_t)r.U16();
    out->y = (int16_t)r.U16();
    out->cx = (int16_t)r.U16();
    out->cy = (int16_t)r.U16();
    out->menu = r.NameOrId(&out->menuIsId, &out->menuId);
    out->className = r.Str();
    out->caption = r.Str();
    out->pointSize = -1;
    if (out->style & DS_SETFONT) {
        out->pointSize = (int)r.U16();
        out->faceName = r.Str();
    }
    // Testing r.ok stops a truncated template at its first bad item instead of running through the
    // whole claimed count.
    for (unsigned i = 0; i < count && r.ok; ++i) {
        DialogItem item{};
        item.x = (int16_t)r.U16();
        item.y = (int16_t)r.U16();
        item.cx = (int16_t)r.U16();
        item.cy = (int16_t)r.U16();
        item.id = (WORD)r.U16();
        item.style = r.U32();
        // The high bit tells a one-byte class code from a class name; code 0x81 gives index 1,
        // "EDIT". The table order must therefore follow the codes.
        if (r.left >= 1 && (*r.p & 0x80)) {
            unsigned c = r.U8();
            if (c < 0x80 || c > 0x85) return false;
            item.className = predefinedClasses[c - 0x80];
        } else {
            item.className = r.Str();
        }
        item.text = r.NameOrId(&item.textIsId, &item.textId);
        unsigned extra = r.U8();
        for (unsigned k = 0; k < extra && r.ok; ++k) item.data.push_back((BYTE)r.U8());
        out->items.push_back(std::move(item));
    }
    return r.ok;
}

}  // namespace plat

namespace plat {

namespace {
void Put16(std::vector<BYTE>& b, unsigned v)
{
    b.push_back((BYTE)(v & 0xFF));
    b.push_back((BYTE)((v >> 8) & 0xFF));
}
void Put32(std::vector<BYTE>& b, DWORD v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutStr(std::vector<BYTE>& b, const char* s)
{
    if (s) b.insert(b.end(), s, s + std::strlen(s));
    b.push_back(0);
}
}  // namespace

void TemplateWriter::Begin(DWORD style, int x, int y, int cx, int cy, const char* caption, int pointSize, const char* face)
{
    bytes.clear();
    // The parser reads the point size and face only when this bit is set, so it must agree with
    // the fields written below.
    if (pointSize >= 0) style |= DS_SETFONT;
    Put32(bytes, style);
    // Remembers where the item count sits, as Item raises it in place. Begin must therefore come
    // before any Item.
    countAt = bytes.size();
    bytes.push_back(0);
    Put16(bytes, (unsigned)x);
    Put16(bytes, (unsigned)y);
    Put16(bytes, (unsigned)cx);
    Put16(bytes, (unsigned)cy);
    bytes.push_back(0);   // no menu
    bytes.push_back(0);   // the dialog class
    PutStr(bytes, caption);
    if (pointSize >= 0) {
        Put16(bytes, (unsigned)pointSize);
        PutStr(bytes, face);
    }
}

void TemplateWriter::Item(BYTE cls, const char* className, const char* text, WORD id, DWORD style, int x, int y, int cx, int cy)
{
    Put16(bytes, (unsigned)x);
    Put16(bytes, (unsigned)y);
    Put16(bytes, (unsigned)cx);
    Put16(bytes, (unsigned)cy);
    Put16(bytes, id);
    Put32(bytes, style);
    if (cls) bytes.push_back(cls);
    else PutStr(bytes, className);
    PutStr(bytes, text);
    // Zero bytes of creation data.
    bytes.push_back(0);
    // The count is a single byte, so a template holds at most 255 items.
    ++bytes[countAt];
}

}  // namespace plat
