// rcgen: turns resource scripts into a C++ source of resource data.
//
//   rcgen -o out.cpp -m module [-H header]... [-I dir]... script.rc...
//
// The scripts are UTF-8 text in the syntax of the original platform's
// resource scripts: DIALOG (STYLE, CAPTION, FONT, MENU, CLASS and the control
// statements), MENU (POPUP, MENUITEM), STRINGTABLE, and ICON, CURSOR and
// BITMAP taken from files.  Texts are converted to Shift-JIS.  Dialogs and
// menus are written in the byte layout of the original platform's templates,
// which is also what CreateDialogIndirect and LoadMenuIndirect read.
//
// Symbols come from "#define NAME value" lines and from enumerator lines
// "NAME = value,": those of the headers given with -H (the platform's style
// and message constants) and those of the files the scripts #include.  A header line whose value is not a plain constant
// expression is skipped; a script that uses an unknown symbol is an error.
// The output registers its table with the platform under the module name.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum ResType : uint16_t { RtCursor = 1, RtBitmap = 2, RtIcon = 3, RtMenu = 4, RtDialog = 5, RtString = 6 };

struct Resource {
    uint16_t type;
    uint16_t id;          // when name is empty
    std::string name;     // upper case
    std::vector<uint8_t> bytes;
};

std::map<std::string, int64_t> symbols;
std::vector<std::string> includeDirs;
std::vector<Resource> resources;
int errors = 0;

// ---- tokens ---------------------------------------------------------------

enum TokKind { TEnd, TNum, TIdent, TString, TPunct };
struct Token {
    TokKind kind = TEnd;
    std::string text;     // identifier, punctuation, or the decoded string
    int64_t value = 0;
    int line = 0;
};

struct Lexer {
    std::string file;
    std::string src;
    size_t pos = 0;
    int line = 1;
    std::vector<Token> pushed;

    void Error(const std::string& msg, int at = 0)
    {
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), at ? at : line, msg.c_str());
        ++errors;
    }

    void SkipSpace()
    {
        for (;;) {
            while (pos < src.size() && std::isspace((unsigned char)src[pos])) {
                if (src[pos] == '\n') ++line;
                ++pos;
            }
            if (src.compare(pos, 2, "//") == 0) {
                while (pos < src.size() && src[pos] != '\n') ++pos;
            } else if (src.compare(pos, 2, "/*") == 0) {
                size_t e = src.find("*/", pos + 2);
                if (e == std::string::npos) e = src.size() - 2;
                for (size_t i = pos; i < e; ++i) if (src[i] == '\n') ++line;
                pos = e + 2;
            } else {
                return;
            }
        }
    }

    // A preprocessor line starts with '#' as the first non-blank of a line.
    bool AtDirective()
    {
        SkipSpace();
        if (pos >= src.size() || src[pos] != '#') return false;
        size_t b = pos;
        while (b > 0 && (src[b - 1] == ' ' || src[b - 1] == '\t')) --b;
        return b == 0 || src[b - 1] == '\n';
    }

    std::string RestOfLine()
    {
        size_t e = src.find('\n', pos);
        if (e == std::string::npos) e = src.size();
        std::string s = src.substr(pos, e - pos);
        pos = e;
        return s;
    }

    Token Next()
    {
        if (!pushed.empty()) {
            Token t = pushed.back();
            pushed.pop_back();
            return t;
        }
        SkipSpace();
        Token t;
        t.line = line;
        if (pos >= src.size()) return t;
        char c = src[pos];
        if (std::isdigit((unsigned char)c)) {
            size_t used = 0;
            t.value = (int64_t)std::stoull(src.substr(pos, 24), &used, 0);
            pos += used;
            while (pos < src.size() && (src[pos] == 'L' || src[pos] == 'l' || src[pos] == 'U' || src[pos] == 'u')) ++pos;
            t.kind = TNum;
        } else if (std::isalpha((unsigned char)c) || c == '_') {
            size_t b = pos;
            while (pos < src.size() && (std::isalnum((unsigned char)src[pos]) || src[pos] == '_')) ++pos;
            t.kind = TIdent;
            t.text = src.substr(b, pos - b);
        } else if (c == '"') {
            t.kind = TString;
            ++pos;
            for (;;) {
                if (pos >= src.size() || src[pos] == '\n') { Error("unterminated string"); break; }
                char d = src[pos++];
                if (d == '"') {
                    if (pos < src.size() && src[pos] == '"') { t.text += '"'; ++pos; continue; }
                    break;
                }
                if (d == '\\' && pos < src.size()) {
                    char e = src[pos++];
                    switch (e) {
                    case 'n': t.text += '\n'; break;
                    case 't': t.text += '\t'; break;
                    case 'r': t.text += '\r'; break;
                    case 'a': t.text += '\b'; break;   // right-aligns the rest of a menu text
                    case '0': t.text += '\0'; break;
                    case 'x': {
                        int v = 0, k = 0;
                        while (k < 2 && pos < src.size() && std::isxdigit((unsigned char)src[pos])) {
                            v = v * 16 + (std::isdigit((unsigned char)src[pos]) ? src[pos] - '0' : (std::tolower(src[pos]) - 'a' + 10));
                            ++pos, ++k;
                        }
                        t.text += (char)v;
                        break;
                    }
                    default: t.text += e; break;
                    }
                    continue;
                }
                t.text += d;
            }
        } else {
            t.kind = TPunct;
            t.text = std::string(1, c);
            ++pos;
        }
        return t;
    }

    void Push(const Token& t) { pushed.push_back(t); }
    bool Peek(const char* punct)
    {
        Token t = Next();
        Push(t);
        return t.kind == TPunct && t.text == punct;
    }
    bool Accept(const char* punct)
    {
        Token t = Next();
        if (t.kind == TPunct && t.text == punct) return true;
        Push(t);
        return false;
    }
    bool AcceptWord(const char* word)
    {
        Token t = Next();
        if (t.kind == TIdent && t.text == word) return true;
        Push(t);
        return false;
    }
};

// ---- constant expressions ------------------------------------------------
// expr := or; or := and ('|' and)*; and := add ('&' add)*; add := unary (('+'|'-') unary)*;
// unary := '~' unary | '-' unary | 'NOT' unary | '(' type ')' unary | '(' expr ')' | number | symbol

bool IsCastType(const std::string& s)
{
    static const char* types[] = {"DWORD", "WORD", "UINT", "LONG", "int", "BYTE", "unsigned", "long", "short", "uint16_t", "uint32_t", "int32_t"};
    for (const char* t : types) if (s == t) return true;
    return false;
}

std::optional<int64_t> ParseOr(Lexer& lx, bool quiet);

std::optional<int64_t> ParseUnary(Lexer& lx, bool quiet)
{
    Token t = lx.Next();
    if (t.kind == TNum) return t.value;
    if (t.kind == TPunct && t.text == "~") { auto v = ParseUnary(lx, quiet); if (v) return ~*v & 0xFFFFFFFF; return v; }
    if (t.kind == TPunct && t.text == "-") { auto v = ParseUnary(lx, quiet); if (v) return -*v; return v; }
    if (t.kind == TPunct && t.text == "(") {
        Token u = lx.Next();
        if (u.kind == TIdent && IsCastType(u.text)) {
            while (lx.AcceptWord("int") || lx.AcceptWord("long")) {}
            if (!lx.Accept(")")) return std::nullopt;
            return ParseUnary(lx, quiet);
        }
        lx.Push(u);
        auto v = ParseOr(lx, quiet);
        if (!lx.Accept(")")) return std::nullopt;
        return v;
    }
    if (t.kind == TIdent) {
        auto it = symbols.find(t.text);
        if (it != symbols.end()) return it->second;
        if (!quiet) lx.Error("unknown symbol " + t.text, t.line);
        return std::nullopt;
    }
    if (!quiet) lx.Error("expected a number", t.line);
    lx.Push(t);
    return std::nullopt;
}

std::optional<int64_t> ParseAdd(Lexer& lx, bool quiet)
{
    auto v = ParseUnary(lx, quiet);
    for (;;) {
        if (!v) return v;
        if (lx.Accept("+")) { auto w = ParseUnary(lx, quiet); if (!w) return w; *v += *w; }
        else if (lx.Accept("-")) { auto w = ParseUnary(lx, quiet); if (!w) return w; *v -= *w; }
        else return v;
    }
}

std::optional<int64_t> ParseAnd(Lexer& lx, bool quiet)
{
    auto v = ParseAdd(lx, quiet);
    while (v && lx.Accept("&")) { auto w = ParseAdd(lx, quiet); if (!w) return w; *v &= *w; }
    return v;
}

std::optional<int64_t> ParseOr(Lexer& lx, bool quiet)
{
    auto v = ParseAnd(lx, quiet);
    while (v && lx.Accept("|")) { auto w = ParseAnd(lx, quiet); if (!w) return w; *v |= *w; }
    return v;
}

// A style: terms joined by '|'; "NOT term" clears those bits from what the
// statement gives by default.
uint32_t ParseStyle(Lexer& lx, uint32_t base)
{
    uint32_t style = base;
    do {
        bool clear = lx.AcceptWord("NOT");
        auto v = ParseAnd(lx, false);
        if (!v) return style;
        if (clear) style &= ~(uint32_t)*v; else style |= (uint32_t)*v;
    } while (lx.Accept("|"));
    return style;
}

int64_t ParseNumber(Lexer& lx)
{
    auto v = ParseOr(lx, false);
    return v ? *v : 0;
}

uint32_t Sym(const char* name)
{
    auto it = symbols.find(name);
    if (it == symbols.end()) {
        std::fprintf(stderr, "rcgen: the headers do not define %s\n", name);
        ++errors;
        return 0;
    }
    return (uint32_t)it->second;
}

// ---- files and text ---------------------------------------------------------

bool ReadFile(const std::string& path, std::string* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    *out = s.str();
    return true;
}

std::string DirOf(const std::string& path)
{
    size_t s = path.rfind('/');
    return s == std::string::npos ? "." : path.substr(0, s);
}

std::string FindFile(const std::string& name, const std::string& fromDir)
{
    std::string p = fromDir + "/" + name;
    if (std::ifstream(p)) return p;
    for (const std::string& d : includeDirs) {
        p = d + "/" + name;
        if (std::ifstream(p)) return p;
    }
    return "";
}

std::string ToSjis(Lexer& lx, const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == (iconv_t)-1) { lx.Error("no UTF-8 to CP932 converter"); return utf8; }
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == (size_t)-1) lx.Error("text has no Shift-JIS form: " + utf8);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Reads "#define NAME expr" lines of a header; skips what does not evaluate.
void ReadDefines(const std::string& path, bool quiet)
{
    std::string text;
    if (!ReadFile(path, &text)) {
        std::fprintf(stderr, "rcgen: cannot read %s\n", path.c_str());
        ++errors;
        return;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos) continue;
        if (line.compare(p, 7, "#define") != 0) {
            // An enumerator with its value given, "NAME = expr," (the
            // command ids are kept that way).
            Lexer lx;
            lx.file = path;
            lx.src = line.substr(p);
            Token name = lx.Next();
            if (name.kind != TIdent || !lx.Accept("=")) continue;
            auto v = ParseOr(lx, true);
            if (v && lx.Accept(",") && lx.Next().kind == TEnd) symbols.emplace(name.text, *v);
            continue;
        }
        Lexer lx;
        lx.file = path;
        lx.src = line.substr(p + 7);
        Token name = lx.Next();
        if (name.kind != TIdent || (lx.pos < lx.src.size() && lx.src[lx.pos] == '(')) continue;   // function-like macro
        auto v = ParseOr(lx, true);
        if (v && lx.Next().kind == TEnd) symbols[name.text] = *v;
        else if (!quiet) lx.Error("not a constant: " + name.text);
    }
}

// ---- output bytes ----------------------------------------------------------

struct Bytes {
    std::vector<uint8_t> b;
    void U8(unsigned v) { b.push_back((uint8_t)v); }
    void U16(unsigned v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void Str(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); U8(0); }
};

// A name or ordinal field of a template: a string, or 0xFF and a 16-bit number.
struct NameOrId {
    bool isId = false;
    uint16_t id = 0;
    std::string text;
};

void PutNameOrId(Bytes& out, const NameOrId& n)
{
    if (n.isId) { out.U8(0xFF); out.U16(n.id); }
    else out.Str(n.text);
}

NameOrId ParseNameOrId(Lexer& lx)
{
    NameOrId n;
    Token t = lx.Next();
    if (t.kind == TString) { n.text = ToSjis(lx, t.text); return n; }
    lx.Push(t);
    n.isId = true;
    n.id = (uint16_t)ParseNumber(lx);
    return n;
}

// ---- DIALOG --------------------------------------------------------------

struct Control {
    uint16_t x, y, cx, cy, id;
    uint32_t style;
    uint8_t predefined = 0;   // 0x80 button .. 0x85 combo box, 0 for a named class
    std::string className;
    NameOrId text;
};

bool BeginBlock(Lexer& lx)
{
    if (lx.Accept("{") || lx.AcceptWord("BEGIN")) return true;
    lx.Error("expected BEGIN");
    return false;
}

bool EndBlock(Lexer& lx) { return lx.Accept("}") || lx.AcceptWord("END"); }

void SkipMemoryFlags(Lexer& lx)
{
    static const char* flags[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "SHARED", "NONSHARED"};
    for (bool again = true; again;) {
        again = false;
        for (const char* f : flags) if (lx.AcceptWord(f)) again = true;
    }
}

uint8_t ClassCode(const std::string& name)
{
    static const char* names[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    std::string up;
    for (char c : name) up += (char)std::toupper((unsigned char)c);
    for (int i = 0; i < 6; ++i) if (up == names[i]) return (uint8_t)(0x80 + i);
    return 0;
}

void ReadRect(Lexer& lx, Control& c)
{
    c.x = (uint16_t)ParseNumber(lx); lx.Accept(",");
    c.y = (uint16_t)ParseNumber(lx); lx.Accept(",");
    c.cx = (uint16_t)ParseNumber(lx); lx.Accept(",");
    c.cy = (uint16_t)ParseNumber(lx);
}

// The control statements with their class and default style.
struct ControlKind {
    const char* word;
    uint8_t cls;
    bool hasText;
    const char* styles[3];   // OR-ed symbol names
};
const ControlKind controlKinds[] = {
    {"LTEXT", 0x82, true, {"SS_LEFT", "WS_GROUP", nullptr}},
    {"RTEXT", 0x82, true, {"SS_RIGHT", "WS_GROUP", nullptr}},
    {"CTEXT", 0x82, true, {"SS_CENTER", "WS_GROUP", nullptr}},
    {"PUSHBUTTON", 0x80, true, {"BS_PUSHBUTTON", "WS_TABSTOP", nullptr}},
    {"DEFPUSHBUTTON", 0x80, true, {"BS_DEFPUSHBUTTON", "WS_TABSTOP", nullptr}},
    {"CHECKBOX", 0x80, true, {"BS_CHECKBOX", "WS_TABSTOP", nullptr}},
    {"AUTOCHECKBOX", 0x80, true, {"BS_AUTOCHECKBOX", "WS_TABSTOP", nullptr}},
    {"STATE3", 0x80, true, {"BS_3STATE", "WS_TABSTOP", nullptr}},
    {"AUTO3STATE", 0x80, true, {"BS_AUTO3STATE", "WS_TABSTOP", nullptr}},
    {"RADIOBUTTON", 0x80, true, {"BS_RADIOBUTTON", nullptr, nullptr}},
    {"AUTORADIOBUTTON", 0x80, true, {"BS_AUTORADIOBUTTON", nullptr, nullptr}},
    {"GROUPBOX", 0x80, true, {"BS_GROUPBOX", nullptr, nullptr}},
    {"EDITTEXT", 0x81, false, {"ES_LEFT", "WS_BORDER", "WS_TABSTOP"}},
    {"LISTBOX", 0x83, false, {"LBS_NOTIFY", "WS_BORDER", "WS_VSCROLL"}},
    {"COMBOBOX", 0x85, false, {"CBS_SIMPLE", "WS_TABSTOP", nullptr}},
    {"SCROLLBAR", 0x84, false, {"SBS_HORZ", nullptr, nullptr}},
    {"ICON", 0x82, true, {"SS_ICON", nullptr, nullptr}},
};

bool ParseControl(Lexer& lx, const Token& word, Control& c)
{
    uint32_t childVisible = Sym("WS_CHILD") | Sym("WS_VISIBLE");
    if (word.text == "CONTROL") {
        // CONTROL text, id, class, style, x, y, cx, cy
        c.text = ParseNameOrId(lx); lx.Accept(",");
        c.id = (uint16_t)ParseNumber(lx); lx.Accept(",");
        Token cls = lx.Next();
        if (cls.kind != TString && cls.kind != TIdent) { lx.Error("expected a class name", cls.line); return false; }
        c.predefined = ClassCode(cls.text);
        c.className = cls.text;
        lx.Accept(",");
        c.style = ParseStyle(lx, childVisible);
        lx.Accept(",");
        ReadRect(lx, c);
        return true;
    }
    for (const ControlKind& k : controlKinds) {
        if (word.text != k.word) continue;
        c.predefined = k.cls;
        if (k.hasText) { c.text = ParseNameOrId(lx); lx.Accept(","); }
        c.id = (uint16_t)ParseNumber(lx); lx.Accept(",");
        uint32_t style = childVisible;
        for (const char* s : k.styles) if (s) style |= Sym(s);
        if (word.text == "ICON") {
            // ICON name, id, x, y [, cx, cy [, style]]
            c.x = (uint16_t)ParseNumber(lx); lx.Accept(",");
            c.y = (uint16_t)ParseNumber(lx);
            c.cx = c.cy = 0;
            if (lx.Accept(",")) { c.cx = (uint16_t)ParseNumber(lx); lx.Accept(","); c.cy = (uint16_t)ParseNumber(lx); }
        } else {
            ReadRect(lx, c);
        }
        if (lx.Accept(",")) {
            // A combo box's kind (simple, drop-down, drop-down list) given
            // with the style takes the place of the default one: or-ed
            // together, CBS_SIMPLE and CBS_DROPDOWN would make a list.
            if (c.predefined == 0x85) {
                style = ParseStyle(lx, style & ~Sym("CBS_DROPDOWNLIST"));
                if (!(style & Sym("CBS_DROPDOWNLIST"))) style |= Sym("CBS_SIMPLE");
            } else {
                style = ParseStyle(lx, style);
            }
        }
        c.style = style;
        return true;
    }
    lx.Error("unknown control statement " + word.text, word.line);
    return false;
}

void ParseDialog(Lexer& lx, const NameOrId& name)
{
    (void)name;
    SkipMemoryFlags(lx);
    int x = (int)ParseNumber(lx); lx.Accept(",");
    int y = (int)ParseNumber(lx); lx.Accept(",");
    int cx = (int)ParseNumber(lx); lx.Accept(",");
    int cy = (int)ParseNumber(lx);
    uint32_t style = Sym("WS_POPUP") | Sym("WS_BORDER") | Sym("WS_SYSMENU");
    std::string caption, menuName, className, face;
    NameOrId menu;
    bool hasMenu = false;
    int pointSize = -1;
    for (;;) {
        Token t = lx.Next();
        if (t.kind != TIdent) { lx.Push(t); break; }
        if (t.text == "STYLE") style = (uint32_t)ParseNumber(lx);
        else if (t.text == "CAPTION") { Token s = lx.Next(); caption = ToSjis(lx, s.text); style |= Sym("WS_CAPTION"); }
        else if (t.text == "FONT") { pointSize = (int)ParseNumber(lx); lx.Accept(","); Token s = lx.Next(); face = ToSjis(lx, s.text); }
        else if (t.text == "MENU") { menu = ParseNameOrId(lx); hasMenu = true; }
        else if (t.text == "CLASS") { Token s = lx.Next(); className = ToSjis(lx, s.text); }
        else if (t.text == "BEGIN") { lx.Push(t); break; }
        else { lx.Error("unknown dialog option " + t.text, t.line); return; }
    }
    // A CAPTION line adds WS_CAPTION whether it comes before STYLE or after.
    if (!caption.empty()) style |= Sym("WS_CAPTION");
    if (pointSize >= 0) style |= Sym("DS_SETFONT");
    if (!BeginBlock(lx)) return;
    std::vector<Control> controls;
    while (!EndBlock(lx)) {
        Token w = lx.Next();
        if (w.kind != TIdent) { lx.Error("expected a control statement", w.line); return; }
        Control c{};
        if (!ParseControl(lx, w, c)) return;
        controls.push_back(c);
    }
    if (controls.size() > 255) { lx.Error("a dialog holds at most 255 controls"); return; }

    Bytes out;
    out.U32(style);
    out.U8((unsigned)controls.size());
    out.U16((unsigned)x); out.U16((unsigned)y); out.U16((unsigned)cx); out.U16((unsigned)cy);
    if (hasMenu) PutNameOrId(out, menu); else out.U8(0);
    out.Str(className);
    out.Str(caption);
    if (pointSize >= 0) { out.U16((unsigned)pointSize); out.Str(face); }
    for (const Control& c : controls) {
        out.U16(c.x); out.U16(c.y); out.U16(c.cx); out.U16(c.cy);
        out.U16(c.id);
        out.U32(c.style);
        if (c.predefined) out.U8(c.predefined); else out.Str(c.className);
        PutNameOrId(out, c.text);
        out.U8(0);   // no creation data
    }
    Resource r{RtDialog, name.id, name.isId ? "" : name.text, out.b};
    resources.push_back(r);
}

// ---- MENU -----------------------------------------------------------------

void ParseMenuItems(Lexer& lx, Bytes& out)
{
    const uint16_t MF_GRAYED = 0x01, MF_DISABLED = 0x02, MF_CHECKED = 0x08, MF_POPUP = 0x10,
                   MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40, MF_END = 0x80, MF_HELP = 0x4000;
    if (!BeginBlock(lx)) return;
    // Items are written when the next one is seen, so that the last one of a
    // level can carry MF_END.
    struct Item { uint16_t flags; uint16_t id; std::string text; Bytes sub; };
    std::vector<Item> items;
    while (!EndBlock(lx)) {
        Token w = lx.Next();
        if (w.kind != TIdent || (w.text != "MENUITEM" && w.text != "POPUP")) {
            lx.Error("expected MENUITEM or POPUP", w.line);
            return;
        }
        Item it{0, 0, "", {}};
        if (w.text == "MENUITEM" && lx.AcceptWord("SEPARATOR")) {
            items.push_back(it);
            continue;
        }
        Token s = lx.Next();
        if (s.kind != TString) { lx.Error("expected the item's text", s.line); return; }
        it.text = ToSjis(lx, s.text);
        if (w.text == "MENUITEM") { lx.Accept(","); it.id = (uint16_t)ParseNumber(lx); }
        else it.flags |= MF_POPUP;
        while (lx.Accept(",")) {
            Token o = lx.Next();
            if (o.text == "GRAYED") it.flags |= MF_GRAYED;
            else if (o.text == "INACTIVE") it.flags |= MF_DISABLED;
            else if (o.text == "CHECKED") it.flags |= MF_CHECKED;
            else if (o.text == "MENUBARBREAK") it.flags |= MF_MENUBARBREAK;
            else if (o.text == "MENUBREAK") it.flags |= MF_MENUBREAK;
            else if (o.text == "HELP") it.flags |= MF_HELP;
            else { lx.Error("unknown menu option " + o.text, o.line); return; }
        }
        if (it.flags & MF_POPUP) ParseMenuItems(lx, it.sub);
        items.push_back(std::move(it));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        uint16_t flags = it.flags | (i + 1 == items.size() ? MF_END : 0);
        out.U16(flags);
        if (!(flags & MF_POPUP)) out.U16(it.id);
        out.Str(it.text);
        out.b.insert(out.b.end(), it.sub.b.begin(), it.sub.b.end());
    }
}

void ParseMenu(Lexer& lx, const NameOrId& name)
{
    SkipMemoryFlags(lx);
    Bytes out;
    out.U16(0);   // version
    out.U16(0);   // header size
    ParseMenuItems(lx, out);
    resources.push_back(Resource{RtMenu, name.id, name.isId ? "" : name.text, out.b});
}

// ---- STRINGTABLE ------------------------------------------------------------

void ParseStringTable(Lexer& lx)
{
    SkipMemoryFlags(lx);
    if (!BeginBlock(lx)) return;
    while (!EndBlock(lx)) {
        Token t = lx.Next();
        if (t.kind == TEnd) { lx.Error("STRINGTABLE without END"); return; }
        lx.Push(t);
        uint16_t id = (uint16_t)ParseNumber(lx);
        lx.Accept(",");
        Token s = lx.Next();
        if (s.kind != TString) { lx.Error("expected a string", s.line); return; }
        for (const Resource& r : resources) {
            if (r.type == RtString && r.id == id) { lx.Error("string " + std::to_string(id) + " defined twice", s.line); return; }
        }
        Bytes out;
        out.Str(ToSjis(lx, s.text));
        resources.push_back(Resource{RtString, id, "", out.b});
    }
}

// ---- scripts -------------------------------------------------------------

void ParseScript(const std::string& path);

void Directive(Lexer& lx)
{
    ++lx.pos;   // '#'
    std::string line = lx.RestOfLine();
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "include") {
        std::string rest;
        std::getline(in, rest);
        size_t a = rest.find_first_of("\"<"), b = rest.find_last_of("\">");
        if (a == std::string::npos || b <= a) { lx.Error("bad #include"); return; }
        std::string name = rest.substr(a + 1, b - a - 1);
        std::string found = FindFile(name, DirOf(lx.file));
        if (found.empty()) { lx.Error("cannot find " + name); return; }
        if (found.size() > 3 && found.compare(found.size() - 3, 3, ".rc") == 0) ParseScript(found);
        else ReadDefines(found, true);
    } else if (word == "define") {
        Lexer d;
        d.file = lx.file;
        d.line = lx.line;
        d.src = line.substr(line.find("define") + 6);
        Token name = d.Next();
        if (name.kind != TIdent) { lx.Error("bad #define"); return; }
        if (d.Next().kind == TEnd) { symbols[name.text] = 1; return; }
        d.pos = 0; d.Next();
        auto v = ParseOr(d, false);
        if (v) symbols[name.text] = *v;
    } else if (word == "pragma" || word == "ifndef" || word == "endif" || word == "undef") {
        // header guards and pragmas carry nothing for resources
    } else {
        lx.Error("unsupported directive #" + word);
    }
}

void AddFileResource(Lexer& lx, uint16_t type, const NameOrId& name)
{
    SkipMemoryFlags(lx);
    Token f = lx.Next();
    if (f.kind != TString) { lx.Error("expected a file name", f.line); return; }
    std::string path = FindFile(f.text, DirOf(lx.file));
    std::string data;
    if (path.empty() || !ReadFile(path, &data)) { lx.Error("cannot read " + f.text, f.line); return; }
    resources.push_back(Resource{type, name.id, name.isId ? "" : name.text, std::vector<uint8_t>(data.begin(), data.end())});
}

void ParseScript(const std::string& path)
{
    Lexer lx;
    lx.file = path;
    if (!ReadFile(path, &lx.src)) { std::fprintf(stderr, "rcgen: cannot read %s\n", path.c_str()); ++errors; return; }
    for (;;) {
        if (lx.pushed.empty() && lx.AtDirective()) { Directive(lx); continue; }
        Token t = lx.Next();
        if (t.kind == TEnd) return;
        if (t.kind == TIdent && t.text == "STRINGTABLE") { ParseStringTable(lx); continue; }
        // NAME TYPE ...: the name is a number, a defined symbol or a word.
        NameOrId name;
        if (t.kind == TNum) { name.isId = true; name.id = (uint16_t)t.value; }
        else if (t.kind == TIdent && symbols.count(t.text)) { name.isId = true; name.id = (uint16_t)symbols[t.text]; }
        else if (t.kind == TIdent || t.kind == TString) {
            for (char c : t.text) name.text += (char)std::toupper((unsigned char)c);
        } else { lx.Error("expected a resource name", t.line); return; }
        Token type = lx.Next();
        if (type.kind != TIdent) { lx.Error("expected a resource type", type.line); return; }
        int before = errors;
        if (type.text == "DIALOG") ParseDialog(lx, name);
        else if (type.text == "MENU") ParseMenu(lx, name);
        else if (type.text == "ICON") AddFileResource(lx, RtIcon, name);
        else if (type.text == "CURSOR") AddFileResource(lx, RtCursor, name);
        else if (type.text == "BITMAP") AddFileResource(lx, RtBitmap, name);
        else { lx.Error("unknown resource type " + type.text, type.line); return; }
        if (errors != before) return;   // one error per script: the rest would only echo it
    }
}

bool WriteOutput(const std::string& path, const std::string& module)
{
    std::ostringstream o;
    o << "// Generated by rcgen from the resource scripts of " << module << "; do not edit.\n";
    o << "#include \"plat/restable.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        o << "const unsigned char r" << i << "[] = {";
        const auto& b = resources[i].bytes;
        for (size_t k = 0; k < b.size(); ++k) {
            if (k % 20 == 0) o << "\n   ";
            o << ' ' << (unsigned)b[k] << ',';
        }
        if (b.empty()) o << "0";
        o << "\n};\n";
    }
    o << "\nconst plat::ResourceEntry entries[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        o << "    {" << r.type << ", " << r.id << ", ";
        if (r.name.empty()) o << "nullptr"; else o << '"' << r.name << '"';
        o << ", r" << i << ", " << r.bytes.size() << "},\n";
    }
    if (resources.empty()) o << "    {0, 0, nullptr, nullptr, 0},\n";
    o << "};\n\n}  // namespace\n\n";
    o << "extern \"C\" const plat::ResourceTable vj_resources_" << module << " = {\"" << module
      << "\", entries, " << resources.size() << "};\n\n";
    o << "namespace {\nstruct Registration {\n    Registration() { plat::RegisterResourceTable(&vj_resources_" << module
      << "); }\n    ~Registration() { plat::UnregisterResourceTable(&vj_resources_" << module << "); }\n};\nconst Registration registration;\n}\n";
    std::ofstream f(path, std::ios::binary);
    f << o.str();
    return (bool)f;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out, module;
    std::vector<std::string> headers, scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else if (a == "-m" && i + 1 < argc) module = argv[++i];
        else if (a == "-H" && i + 1 < argc) headers.push_back(argv[++i]);
        else if (a == "-I" && i + 1 < argc) includeDirs.push_back(argv[++i]);
        else scripts.push_back(a);
    }
    if (out.empty() || module.empty()) {
        std::fputs("usage: rcgen -o out.cpp -m module [-H header]... [-I dir]... script.rc...\n", stderr);
        return 2;
    }
    for (const std::string& h : headers) ReadDefines(h, true);
    for (const std::string& s : scripts) ParseScript(s);
    if (errors) return 1;
    return WriteOutput(out, module) ? 0 : 1;
}
