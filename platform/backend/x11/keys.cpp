// X key events as the original platform's virtual keys and typed text.
//
// Keys are told apart by their unshifted keysym; the punctuation keys get
// the virtual keys of the Japanese 106-key board where the keysym says
// which key it is.  The text is what the key types: ASCII, control codes of
// Ctrl+letter, Return, Tab, BackSpace and Esc, and the katakana of the kana
// layout as half-width katakana; anything else through Unicode to Shift-JIS.
#include "backend/x11/x11int.h"
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include "win.h"
#include "gdi/fonts.h"

namespace plat::x11 {

struct KeyMap {
    KeySym keysym;
    unsigned vk;
    bool extended;
};

static const KeyMap keys[] = {
    {XK_BackSpace, VK_BACK, false}, {XK_Tab, VK_TAB, false}, {XK_ISO_Left_Tab, VK_TAB, false},
    {XK_Return, VK_RETURN, false}, {XK_Escape, VK_ESCAPE, false}, {XK_space, VK_SPACE, false},
    {XK_Pause, VK_PAUSE, false}, {XK_Print, VK_SNAPSHOT, true}, {XK_Scroll_Lock, VK_SCROLL, false},
    {XK_Break, VK_CANCEL, true},
    {XK_Help, VK_HELP, true},
    {XK_Shift_L, VK_SHIFT, false}, {XK_Shift_R, VK_SHIFT, false},
    {XK_Control_L, VK_CONTROL, false}, {XK_Control_R, VK_CONTROL, true},
    {XK_Alt_L, VK_MENU, false}, {XK_Alt_R, VK_MENU, true}, {XK_Meta_L, VK_MENU, false},
    {XK_Meta_R, VK_MENU, true}, {XK_Caps_Lock, VK_CAPITAL, false}, {XK_Num_Lock, VK_NUMLOCK, false},
    {XK_Left, VK_LEFT, true}, {XK_Up, VK_UP, true}, {XK_Right, VK_RIGHT, true}, {XK_Down, VK_DOWN, true},
    {XK_Insert, VK_INSERT, true}, {XK_Delete, VK_DELETE, true}, {XK_Home, VK_HOME, true},
    {XK_End, VK_END, true}, {XK_Prior, VK_PRIOR, true}, {XK_Next, VK_NEXT, true},
    {XK_KP_Enter, VK_RETURN, true}, {XK_KP_Multiply, VK_MULTIPLY, false}, {XK_KP_Add, VK_ADD, false},
    {XK_KP_Separator, VK_SEPARATOR, false}, {XK_KP_Subtract, VK_SUBTRACT, false},
    {XK_KP_Decimal, VK_DECIMAL, false}, {XK_KP_Divide, VK_DIVIDE, true},
    // The keypad without Num Lock moves, as its legends say.
    {XK_KP_Home, VK_HOME, false}, {XK_KP_End, VK_END, false}, {XK_KP_Prior, VK_PRIOR, false},
    {XK_KP_Next, VK_NEXT, false}, {XK_KP_Left, VK_LEFT, false}, {XK_KP_Right, VK_RIGHT, false},
    {XK_KP_Up, VK_UP, false}, {XK_KP_Down, VK_DOWN, false}, {XK_KP_Insert, VK_INSERT, false},
    {XK_KP_Delete, VK_DELETE, false}, {XK_KP_Begin, VK_CLEAR, false},
    // Punctuation, by the keys of the 106-key board.
    {XK_minus, VK_OEM_MINUS, false}, {XK_asciicircum, VK_OEM_7, false}, {XK_backslash, VK_OEM_5, false},
    {XK_yen, VK_OEM_5, false}, {XK_at, VK_OEM_3, false}, {XK_bracketleft, VK_OEM_4, false},
    {XK_semicolon, VK_OEM_PLUS, false}, {XK_colon, VK_OEM_1, false}, {XK_bracketright, VK_OEM_6, false},
    {XK_comma, VK_OEM_COMMA, false}, {XK_period, VK_OEM_PERIOD, false}, {XK_slash, VK_OEM_2, false},
    {XK_underscore, VK_OEM_102, false},
    // Keys of a US board that the Japanese one places elsewhere.
    {XK_equal, VK_OEM_PLUS, false}, {XK_apostrophe, VK_OEM_7, false}, {XK_grave, VK_OEM_3, false},
    // Japanese input keys.
    {XK_Kanji, VK_KANJI, false}, {XK_Henkan, VK_CONVERT, false}, {XK_Muhenkan, VK_NONCONVERT, false},
    {XK_Hiragana_Katakana, VK_KANA, false}, {XK_Zenkaku_Hankaku, VK_KANJI, false},
};

static unsigned VirtualKeyOf(KeySym k, bool* extended) {
    *extended = false;
    if (k >= XK_a && k <= XK_z) return (unsigned)('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z) return (unsigned)('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9) return (unsigned)('0' + (k - XK_0));
    if (k >= XK_F1 && k <= XK_F24) return VK_F1 + (unsigned)(k - XK_F1);
    if (k >= XK_KP_0 && k <= XK_KP_9) return VK_NUMPAD0 + (unsigned)(k - XK_KP_0);
    for (const KeyMap& m : keys)
        if (m.keysym == k) {
            *extended = m.extended;
            return m.vk;
        }
    return 0;
}

// The function keys past F12 by their place on the keyboard: the keyboard
// descriptions name them FK13 to FK24, and many give them keysyms of their
// own (XF86Tools, XF86Launch5, ...) instead of F13 to F24.
static unsigned FunctionKeyOfKeycode(::Display* d, unsigned keycode) {
    static bool read = false;
    static unsigned char function[256];   // 13..24, 0 for other keys
    if (!read) {
        read = true;
        if (XkbDescPtr desc = XkbGetMap(d, 0, XkbUseCoreKbd)) {
            if (XkbGetNames(d, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys)
                for (int code = desc->min_key_code; code <= desc->max_key_code && code < 256; ++code) {
                    const char* name = desc->names->keys[code].name;
                    int n = 0;
                    if (name[0] == 'F' && name[1] == 'K' && name[2] >= '0' && name[2] <= '9' && name[3] >= '0' &&
                        name[3] <= '9')
                        n = (name[2] - '0') * 10 + (name[3] - '0');
                    if (n >= 13 && n <= 24) function[code] = (unsigned char)n;
                }
            XkbFreeKeyboard(desc, 0, True);
        }
    }
    return keycode < 256 && function[keycode] ? VK_F1 + function[keycode] - 1 : 0;
}

// The keysym that says which key of the 106-key board a key is: its
// unshifted one, except that the key of backslash and low line (ろ) is the
// low line's, apart from the yen key's backslash.
static KeySym KeyIdentity(::Display* d, unsigned keycode) {
    KeySym base = XkbKeycodeToKeysym(d, (KeyCode)keycode, 0, 0);
    if (base == XK_backslash && XkbKeycodeToKeysym(d, (KeyCode)keycode, 0, 1) == XK_underscore) return XK_underscore;
    return base;
}

// The virtual key of every key code as the keyboard is mapped now, one
// virtual key a punctuation key, so that a virtual key always names the key
// that types its characters.  A US board has both '=' and ';' where the
// 106-key board has its ';' key: the key whose keysym comes first in the
// table keeps the virtual key, the other takes the first spare one.
struct LayoutKeys {
    unsigned vk[256];
    bool extended[256];
};

static bool IsPunctuationKey(unsigned vk) { return vk >= 0xBA && vk <= 0xE2; }

static size_t TablePlace(KeySym k) {
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++)
        if (keys[i].keysym == k) return i;
    return sizeof keys / sizeof keys[0];
}

// Read at each use: the server changes the map (setxkbmap, or its reset
// when the last client leaves) without the program asking.
static const LayoutKeys& Layout(::Display* d) {
    static LayoutKeys layout;
    static KeySym identity[256];
    int low = 8, high = 255;
    XDisplayKeycodes(d, &low, &high);
    for (int code = 0; code < 256; code++) {
        layout.vk[code] = 0;
        layout.extended[code] = false;
        identity[code] = code >= low && code <= high ? KeyIdentity(d, (unsigned)code) : NoSymbol;
        if (identity[code] != NoSymbol) layout.vk[code] = VirtualKeyOf(identity[code], &layout.extended[code]);
    }
    static const unsigned spare[] = {VK_OEM_1, VK_OEM_7, VK_OEM_3, VK_OEM_4, VK_OEM_6, VK_OEM_102};
    for (int code = 0; code < 256; code++) {
        if (!IsPunctuationKey(layout.vk[code])) continue;
        for (int other = 0; other < 256; other++) {
            if (other == code || layout.vk[other] != layout.vk[code]) continue;
            // Two keys share the virtual key: the later one in the table moves.
            size_t mine = TablePlace(identity[code]), theirs = TablePlace(identity[other]);
            if (mine < theirs || (mine == theirs && code < other)) continue;
            unsigned to = 0;
            for (unsigned s : spare) {
                bool taken = false;
                for (int k = 0; k < 256 && !taken; k++) taken = layout.vk[k] == s;
                if (!taken) {
                    to = s;
                    break;
                }
            }
            layout.vk[code] = to;
            break;
        }
    }
    return layout;
}

static unsigned KeycodeOfVirtualKey(::Display* d, unsigned vk) {
    const LayoutKeys& layout = Layout(d);
    for (unsigned code = 0; code < 256; code++)
        if (layout.vk[code] == vk && !layout.extended[code]) return code;
    for (unsigned code = 0; code < 256; code++)
        if (layout.vk[code] == vk) return code;
    return 0;
}

unsigned KeyScanOfLayout(unsigned char ch) {
    ::Display* d = X().display;
    if (!d || ch < 0x21 || ch > 0x7E) return 0xFFFF;
    KeySym wanted = (KeySym)ch;
    const LayoutKeys& layout = Layout(d);
    // Without Shift where any key types it so, the main keys before the keypad.
    for (int level = 0; level < 2; level++)
        for (int pass = 0; pass < 2; pass++)
            for (unsigned code = 0; code < 256; code++) {
                unsigned vk = layout.vk[code];
                bool keypad = vk >= VK_NUMPAD0 && vk <= VK_DIVIDE;
                if (!vk || keypad != (pass == 1)) continue;
                if (XkbKeycodeToKeysym(d, (KeyCode)code, 0, level) == wanted) return (level ? 0x100 : 0) | vk;
            }
    return 0xFFFF;
}

int KeyCharOfLayout(unsigned vk, bool shift) {
    ::Display* d = X().display;
    if (!d) return -1;
    unsigned code = KeycodeOfVirtualKey(d, vk);
    if (!code) return -1;
    KeySym k = XkbKeycodeToKeysym(d, (KeyCode)code, 0, shift ? 1 : 0);
    return k >= 0x20 && k <= 0x7E ? int(k) : -1;
}

unsigned KeycodeOfVirtualKey(unsigned vk) {
    ::Display* d = X().display;
    return d ? KeycodeOfVirtualKey(d, vk) : 0;
}

KeySym KeysymOfVirtualKey(unsigned vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24) return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return XK_KP_0 + (vk - VK_NUMPAD0);
    for (const KeyMap& m : keys)
        if (m.vk == vk) return m.keysym;
    return 0;
}

static char32_t CodePointOf(KeySym k) {
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return (char32_t)k;
    if ((k & 0xFF000000) == 0x01000000) return (char32_t)(k & 0x00FFFFFF);
    // The kana keysyms run in the order of half-width katakana.
    if (k >= XK_kana_fullstop && k <= XK_semivoicedsound) return (char32_t)(0xFF61 + (k - XK_kana_fullstop));
    if (k == XK_overline) return 0x203E;
    if (k == XK_prolongedsound) return 0xFF70;
    return 0;
}

static std::string Utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x80) s += (char)cp;
    else if (cp < 0x800) { s += (char)(0xC0 | (cp >> 6)); s += (char)(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
        s += (char)(0xE0 | (cp >> 12)); s += (char)(0x80 | ((cp >> 6) & 0x3F)); s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xF0 | (cp >> 18)); s += (char)(0x80 | ((cp >> 12) & 0x3F));
        s += (char)(0x80 | ((cp >> 6) & 0x3F)); s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}

void TranslateKey(XKeyEvent* event, unsigned* virtualKey, bool* extended, std::string* sjis) {
    KeySym base = KeyIdentity(event->display, event->keycode);
    char buffer[16] = {};
    KeySym typed = NoSymbol;
    int n = XLookupString(event, buffer, sizeof buffer - 1, &typed, nullptr);
    // Keypad keys follow Num Lock: the typed keysym says which they are.
    KeySym which = base;
    if (typed >= XK_KP_Space && typed <= XK_KP_9) which = typed;
    // Ctrl+Pause is Break, whether or not the layout says so; the key is
    // let go as the key it was pressed as, whichever of Ctrl goes first.
    static bool breakDown[256];
    bool& asBreak = breakDown[event->keycode & 0xFF];
    if (which == XK_Pause) {
        if (event->type == KeyPress) asBreak = (event->state & ControlMask) || typed == XK_Break;
        if (asBreak) which = XK_Break;
        if (event->type == KeyRelease) asBreak = false;
    }
    if (which == base && event->keycode < 256) {
        const LayoutKeys& layout = Layout(event->display);
        *virtualKey = layout.vk[event->keycode];
        *extended = layout.extended[event->keycode];
    } else {
        *virtualKey = VirtualKeyOf(which, extended);
    }
    if (!*virtualKey && typed != NoSymbol) *virtualKey = VirtualKeyOf(typed, extended);
    if (!*virtualKey) *virtualKey = FunctionKeyOfKeycode(event->display, event->keycode);
    sjis->clear();
    if (n == 1 && ((unsigned char)buffer[0] < 0x20 || buffer[0] == 0x7F)) {
        // Return, Tab, BackSpace, Esc and Ctrl+letter as their control codes.
        if (buffer[0] != 0x7F) *sjis = std::string(buffer, 1);
        return;
    }
    char32_t cp = CodePointOf(typed);
    if (!cp) return;
    if (cp < 0x80) {
        *sjis = std::string(1, (char)cp);
        return;
    }
    if (cp >= 0xFF61 && cp <= 0xFF9F) {
        *sjis = std::string(1, (char)(0xA1 + (cp - 0xFF61)));
        return;
    }
    std::string out;
    if (gdi::Utf8ToSjisText(Utf8Of(cp), &out)) *sjis = out;
}

}  // namespace plat::x11
