// Printer DCs: pages drawn at 300 dpi on the printable area of the paper
// and written into a PDF with cairo.  Lines, fills and bitmaps are drawn
// into the page's pixels, which go under the page as one image (only the
// part that is not white); text goes over it as text in the same font
// files, so the PDF can be searched and its text extracted.  The "PDF"
// printer writes the file; a CUPS printer writes it to a temporary file
// and hands it to its queue at EndDoc.
//
// This is the layer's printer driver, a library of its own (libvjprint.so)
// that the layer loads when a printer is first asked for: only the table
// VjPrintDriver gives is seen from outside.
#include "print/printers.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <cups/pwg.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "plat/unicode.h"
#include "user/dialogctl.h"
#include "user/dialogtemplate.h"

namespace plat::print {

namespace {

// Carries a print job from a printer's settings to a finished PDF or a queued job. PapersOf and
// SettingsOf supply the papers and the DEVMODE, which ExtDeviceMode edits and CreateDC copies into
// a Record, the state behind one printer DC. Between DocStartPage and DocEndPage, drawing lands in
// the record's pixels while Glyph collects text; EmitPage then writes both out, and DocEndDoc
// finishes the file. DocEscape maps the older escape calls onto the same functions. Paper lists,
// settings, font faces and live records are kept in static containers shared by the DCs.
struct Paper {
    int16_t code;
    const char* name;
    int16_t width, length;   // tenths of a mm
    const char* media;       // the CUPS name
};

// Sizes are upright, width before length. The order here is also the order in which the fixed list
// appears in the dialog and in DeviceCapabilities.
constexpr Paper Papers[] = {
    {DMPAPER_A4, "A4", 2100, 2970, "iso_a4_210x297mm"},
    {DMPAPER_A3, "A3", 2970, 4200, "iso_a3_297x420mm"},
    {DMPAPER_A5, "A5", 1480, 2100, "iso_a5_148x210mm"},
    {DMPAPER_B4, "B4 (JIS)", 2570, 3640, "jis_b4_257x364mm"},
    {DMPAPER_B5, "B5 (JIS)", 1820, 2570, "jis_b5_182x257mm"},
    {DMPAPER_LETTER, "Letter", 2159, 2794, "na_letter_8.5x11in"},
    {DMPAPER_LEGAL, "Legal", 2159, 3556, "na_legal_8.5x14in"},
};

// A paper as a printer offers it: one of the table's, or a queue's own
// media under a code of the driver's (above DMPAPER_USER).
struct QueuePaper {
    // Either a code from the table or one AskQueue hands out from DMPAPER_USER + 1 upwards. The
    // latter depends on the order of the queue's media, so it means something only together with
    // the list it came from.
    int16_t code;
    std::string name;        // Shift-JIS, as DC_PAPERNAMES gives it
    int16_t width, length;   // tenths of a mm
    std::string media;       // the name the queue knows it by
    // Stays false for papers of the fixed table. CreateDC then asks the queue for the margins
    // instead of taking the zeros below for an edgeless sheet.
    bool bordersKnown = false;
    int16_t left = 0, bottom = 0, right = 0, top = 0;   // unprintable borders, tenths of a mm
};

struct PaperList {
    std::vector<QueuePaper> papers;
    // Empty for the fixed list and for a queue that names no default; SettingsOf then falls back
    // to A4 or the first paper.
    std::string defaultMedia;
};

constexpr int MaxQueuePapers = 200;

// Built on first use and kept, so references to it stay valid. It is never empty, which SettingsOf
// and PaperSize rely on when they take the front paper.
const PaperList& FixedPapers() {
    static const PaperList fixed = [] {
        PaperList l;
        for (const Paper& p : Papers) l.papers.push_back(QueuePaper{p.code, p.name, p.width, p.length, p.media});
        return l;
    }();
    return fixed;
}

// The table's paper of a size in tenths of a mm, within a millimetre.
const Paper* PaperOfSize(int width, int length) {
    for (const Paper& p : Papers)
        if (std::abs(p.width - width) <= 10 && std::abs(p.length - length) <= 10) return &p;
    return nullptr;
}

// The first bytes of a Shift-JIS text, at most max, ending on a character.
std::string CutOnCharacter(const std::string& s, size_t max) {
    size_t i = 0;
    while (i < s.size()) {
        // A lead byte counts together with its trail byte. With max 3, two double-byte characters
        // give 2 bytes, since the second would end at 4. A lead byte that ends the text counts as
        // one.
        size_t step = IsDBCSLeadByte((BYTE)s[i]) && i + 1 < s.size() ? 2 : 1;
        if (i + step > max) break;
        i += step;
    }
    return s.substr(0, i);
}

// The queue's media as papers: the table's code and name for a size it
// knows, a driver code for any other; empty when the queue tells none.
PaperList AskQueue(const char* device) {
    PaperList l;
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, device, nullptr);
    if (!d) return l;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {
        // Runs parallel to l.papers, one flag an entry, so the two must grow together.
        std::vector<bool> borderless;
        int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT);
        int16_t next = DMPAPER_USER + 1;
        for (int i = 0; i < n && (int)l.papers.size() < MaxQueuePapers; ++i) {
            cups_size_t size{};
            if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
            // CUPS gives hundredths of a mm; this rounds to tenths, so 21590 becomes 2159.
            int width = (size.width + 5) / 10, length = (size.length + 5) / 10;
            // Drops sizes under 1 cm or over 3 m a side. The upper bound also keeps the values
            // within int16_t.
            if (width < 100 || length < 100 || width > 30000 || length > 30000) continue;
            bool edgeless = size.left == 0 && size.right == 0 && size.top == 0 && size.bottom == 0;
            QueuePaper q{0, "", (int16_t)width, (int16_t)length, size.media};
            q.bordersKnown = true;
            q.left = int16_t(size.left / 10), q.bottom = int16_t(size.bottom / 10);
            q.right = int16_t(size.right / 10), q.top = int16_t(size.top / 10);
            // A size within a millimetre of a table entry takes that entry's code, name and exact
            // size, so programs meet the standard code. The media name and the borders stay the
            // queue's own.
            if (const Paper* known = PaperOfSize(width, length)) {
                q.code = known->code;
                q.name = known->name;
                q.width = known->width;
                q.length = known->length;
            } else {
                q.code = next++;
                const char* shown = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
                // Else the size's common name ("Postcard"), not one made of its size.
                std::string utf8 = shown ? shown : "";
                // Tried in order until a name is found: by media name, then by size. A name that
                // begins with a digit is passed over as one made of the size.
                for (pwg_media_t* pwg : {pwgMediaForPWG(size.media), pwgMediaForSize(size.width, size.length)})
                    if (utf8.empty() && pwg && pwg->ppd && !isdigit((unsigned char)pwg->ppd[0])) utf8 = pwg->ppd;
                // A name that Shift-JIS cannot hold is replaced by the measurements: 1000 by 1480
                // gives "100.0 x 148.0 mm".
                if (utf8.empty() || !plat::Utf8ToSjis(utf8, &q.name)) {
                    char line[64];
                    std::snprintf(line, sizeof line, "%d.%d x %d.%d mm", width / 10, width % 10, length / 10,
                                  length % 10);
                    q.name = line;
                }
                // 63 bytes and a terminator fill the 64-byte slot that DC_PAPERNAMES gives each
                // paper.
                q.name = CutOnCharacter(q.name, 63);
            }
            // One entry a code; a size with borders before its edgeless kind.
            auto same = std::find_if(l.papers.begin(), l.papers.end(),
                                     [&](const QueuePaper& o) { return q.code < DMPAPER_USER && o.code == q.code; });
            if (same == l.papers.end()) {
                l.papers.push_back(q);
                borderless.push_back(edgeless);
            } else if (borderless[same - l.papers.begin()] && !edgeless) {
                q.name = same->name;
                *same = q;
                borderless[same - l.papers.begin()] = false;
            }
        }
        cups_size_t size{};
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            l.defaultMedia = size.media;
        cupsFreeDestInfo(info);
    }
    // A media option set on the destination overrides the queue's default. The string belongs to
    // d, so it has to be copied before d is freed.
    if (const char* media = cupsGetOption("media", d->num_options, d->options)) l.defaultMedia = media;
    cupsFreeDests(1, d);
    return l;
}

// The papers a printer offers: a queue's own media, or the table when it
// is the PDF printer or a queue that tells none.  A queue's answer is kept
// for the server it came from.
const PaperList& PapersOf(const char* device) {
    // Entries are not removed, and map nodes do not move, so the references returned here stay
    // valid while other printers are added.
    static std::map<std::string, PaperList> asked;
    if (!device || !*device || strcmp(device, "PDF") == 0) return FixedPapers();
    std::string key = std::string(cupsServer()) + '\n' + device;
    auto found = asked.find(key);
    if (found != asked.end()) return found->second;
    PaperList l = AskQueue(device);
    // An empty answer is not stored, so a queue that could not be reached is asked again at the
    // next call.
    if (l.papers.empty()) return FixedPapers();
    return asked.emplace(key, std::move(l)).first->second;
}

const QueuePaper* PaperOfCode(const PaperList& list, int code) {
    for (const QueuePaper& p : list.papers)
        if (p.code == code) return &p;
    return nullptr;
}

// A paper by a media name: the queue's own, one of the table's names
// ("A4"), or any name libcups knows the size of.
const QueuePaper* PaperOfMedia(const PaperList& list, const char* media) {
    // An empty name is how a user size arrives here, and it matches no paper.
    if (!media || !*media) return nullptr;
    for (const QueuePaper& p : list.papers)
        if (strcasecmp(p.media.c_str(), media) == 0) return &p;
    for (const Paper& p : Papers) {
        std::string n = p.name;
        // Cuts the name at its first space, so "B4 (JIS)" is found as "B4".
        n = n.substr(0, n.find(' '));
        // The table knows the name, but the answer must come from this printer's list; it is null
        // when the printer does not offer that code.
        if (strcasecmp(n.c_str(), media) == 0) return PaperOfCode(list, p.code);
    }
    // The name is tried as a PWG, a PPD and a legacy name in turn. The size found is then compared
    // with the list, again within a millimetre.
    pwg_media_t* pwg = pwgMediaForPWG(media);
    if (!pwg) pwg = pwgMediaForPPD(media);
    if (!pwg) pwg = pwgMediaForLegacy(media);
    if (!pwg) return nullptr;
    int width = (pwg->width + 5) / 10, length = (pwg->length + 5) / 10;
    for (const QueuePaper& p : list.papers)
        if (std::abs(p.width - width) <= 10 && std::abs(p.length - length) <= 10) return &p;
    return nullptr;
}

using Kind = DriverKind;

bool CupsHasQueue(const char* name) {
    if (!name || !*name) return false;
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name, nullptr);
    if (!d) return false;
    cupsFreeDests(1, d);
    return true;
}

// The driver's current settings of each device.
std::map<std::string, DEVMODE>& Current() {
    static std::map<std::string, DEVMODE> current;
    return current;
}

// Returns the stored settings themselves, so ExtDeviceMode changes the defaults of later DCs by
// assigning to the result. The first call for a device fills in its starting values.
DEVMODE& SettingsOf(const char* device) {
    std::string name = device ? device : "";
    auto found = Current().find(name);
    if (found != Current().end()) return found->second;
    DEVMODE dm{};
    std::snprintf(dm.dmDeviceName, sizeof dm.dmDeviceName, "%s", name.c_str());
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODE);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = 1;
    dm.dmScale = 100;
    dm.dmPrintQuality = 300;
    dm.dmYResolution = 300;
    const PaperList& papers = PapersOf(name.c_str());
    // The queue's default paper comes first, then A4 as set above, and the first paper offered
    // when there is no A4.
    if (const QueuePaper* p = PaperOfMedia(papers, papers.defaultMedia.c_str())) dm.dmPaperSize = p->code;
    else if (!PaperOfCode(papers, DMPAPER_A4)) dm.dmPaperSize = papers.papers.front().code;
    return Current().emplace(name, dm).first->second;
}

// Takes from in just the fields its dmFields marks and whose values are usable; the rest of to
// stays as it was.
void Merge(const PaperList& papers, DEVMODE* to, const DEVMODE& in) {
    if ((in.dmFields & DM_ORIENTATION) &&
        (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
        to->dmOrientation = in.dmOrientation;
    if (in.dmFields & DM_PAPERSIZE) {
        if (PaperOfCode(papers, in.dmPaperSize)) {
            to->dmPaperSize = in.dmPaperSize;
            // A listed paper clears an earlier user size. The width and length fields are applied
            // after this, so that values sent in the same call are not wiped.
            to->dmPaperWidth = to->dmPaperLength = 0;
        } else if (in.dmPaperSize == 0 || in.dmPaperSize == DMPAPER_USER) {
            to->dmPaperSize = in.dmPaperSize;
        }
    }
    if (in.dmFields & DM_PAPERWIDTH) to->dmPaperWidth = in.dmPaperWidth;
    if (in.dmFields & DM_PAPERLENGTH) to->dmPaperLength = in.dmPaperLength;
    // Cuts the number at 99, the limit that DC_COPIES reports and the dialog accepts; zero and
    // negative numbers are ignored.
    if ((in.dmFields & DM_COPIES) && in.dmCopies > 0) to->dmCopies = std::min<int16_t>(in.dmCopies, 99);
}

// The paper of a device mode in tenths of a mm, as printed (turned for
// landscape).  A user size needs both sides of at least 1 cm.
// The media name is empty for a user size.
void PaperSize(const PaperList& papers, const DEVMODE& dm, int* width, int* length, std::string* media) {
    const QueuePaper* p = PaperOfCode(papers, dm.dmPaperSize);
    media->clear();
    // A listed code wins over any width and length. Without one, sides of 1000 by 1500 are taken
    // as they are, while 50 by 1500 falls through to A4 or the first paper.
    if (!p && dm.dmPaperWidth >= 100 && dm.dmPaperLength >= 100) {
        *width = dm.dmPaperWidth;
        *length = dm.dmPaperLength;
    } else {
        if (!p) p = PaperOfCode(papers, DMPAPER_A4);
        if (!p) p = &papers.papers.front();
        *width = p->width;
        *length = p->length;
        *media = p->media;
    }
    // Just the sides are swapped, so A4 becomes 2970 by 2100 while media still names the upright
    // sheet.
    if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(*width, *length);
}

// ---- The settings dialog of the drivers ----------------------------------------

constexpr WORD PaperBox = 100, Portrait = 101, Landscape = 102, Copies = 103;

struct Prompt {
    DEVMODE* dm;
    const PaperList* papers;
};

BOOL PromptProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // lParam carries the Prompt at WM_INITDIALOG alone, so it is kept by window for later
    // messages. Those that come before it find no entry and return FALSE.
    static std::map<HWND, Prompt*> open;
    if (msg == WM_INITDIALOG) {
        Prompt* p = (Prompt*)lParam;
        open[dialog] = p;
        // The first paper stays selected when the current code is not in the list, as with a user
        // size.
        int chosen = 0, i = 0;
        for (const QueuePaper& paper : p->papers->papers) {
            char line[100];
            std::snprintf(line, sizeof line, "%s (%d x %d mm)", paper.name.c_str(), paper.width / 10,
                          paper.length / 10);
            SendDlgItemMessage(dialog, PaperBox, CB_ADDSTRING, 0, (LPARAM)line);
            if (paper.code == p->dm->dmPaperSize) chosen = i;
            ++i;
        }
        SendDlgItemMessage(dialog, PaperBox, CB_SETCURSEL, (WPARAM)chosen, 0);
        CheckRadioButton(dialog, Portrait, Landscape,
                         p->dm->dmOrientation == DMORIENT_LANDSCAPE ? Landscape : Portrait);
        SetDlgItemInt(dialog, Copies, p->dm->dmCopies > 0 ? p->dm->dmCopies : 1, FALSE);
        return TRUE;
    }
    auto it = open.find(dialog);
    if (it == open.end()) return FALSE;
    if (msg == WM_NCDESTROY) {
        // The Prompt lives on RunPrompt's stack, so its pointer must be dropped when the window
        // goes: a new dialog may get the same handle.
        open.erase(it);
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    DEVMODE* dm = it->second->dm;
    const std::vector<QueuePaper>& papers = it->second->papers->papers;
    switch (LOWORD(wParam)) {
    case IDOK: {
        LRESULT i = SendDlgItemMessage(dialog, PaperBox, CB_GETCURSEL, 0, 0);
        if (i >= 0 && i < (LRESULT)papers.size()) {
            // The box is filled in list order and has no sorting style, so its index is also the
            // index into papers.
            dm->dmPaperSize = papers[(size_t)i].code;
            dm->dmPaperWidth = dm->dmPaperLength = 0;
        }
        dm->dmOrientation = IsDlgButtonChecked(dialog, Landscape) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        BOOL ok = FALSE;
        UINT n = GetDlgItemInt(dialog, Copies, &ok, FALSE);
        // A number that cannot be read or lies outside 1 to 99 leaves the earlier count, and the
        // dialog still closes with OK.
        if (ok && n >= 1 && n <= 99) dm->dmCopies = (int16_t)n;
        dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    case IDCANCEL:
        // dm is written under IDOK alone, so cancelling leaves the caller's settings untouched.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

int RunPrompt(HWND owner, const char* device, DEVMODE* dm) {
    TemplateWriter t;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    std::string caption = std::string(device ? device : "") + " の設定";
    t.Begin(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 30, 24, 196, 92, caption.c_str());
    t.Item(0x82, nullptr, "用紙(&P):", 0xFFFF, child | SS_LEFT, 6, 6, 120, 9);
    t.Item(0x85, nullptr, "", PaperBox, child | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 6, 16, 132, 80);
    t.Item(0x80, nullptr, "用紙の向き", 0xFFFF, child | BS_GROUPBOX, 6, 34, 132, 36);
    // WS_GROUP here starts the radio group. The landscape button below goes without it, so the two
    // belong together and the arrow keys move between them.
    t.Item(0x80, nullptr, "縦(&O)", Portrait, child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14, 44, 50, 12);
    t.Item(0x80, nullptr, "横(&L)", Landscape, child | BS_AUTORADIOBUTTON, 70, 44, 50, 12);
    t.Item(0x82, nullptr, "部数(&C):", 0xFFFF, child | SS_LEFT, 6, 76, 40, 9);
    t.Item(0x81, nullptr, "", Copies, child | WS_BORDER | WS_TABSTOP | WS_GROUP, 48, 74, 24, 12);
    t.Item(0x80, nullptr, "OK", IDOK, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 144, 6, 46, 14);
    t.Item(0x80, nullptr, "ｷｬﾝｾﾙ", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 144, 24, 46, 14);
    // Both pointers need to hold just while the modal dialog runs, which ends before p goes out of
    // scope.
    Prompt p{dm, &PapersOf(device)};
    return plat::dlg::RunTemplateModal(0, t.bytes.data(), t.bytes.size(), owner, PromptProc, (LPARAM)&p,
                                       MSGF_DIALOGBOX);
}

// ---- Printer DCs ----------------------------------------------------------------

constexpr int Dpi = 300;

// Made by CreateDC and deleted by DCDeleted. One record can serve several documents in turn, but
// one at a time.
struct Record {
    Kind kind = Kind::Pdf;
    std::string device, port;
    DEVMODE dm{};
    int paperWidth = 0, paperLength = 0;              // tenths of a mm, as printed
    int left = 0, top = 0, right = 0, bottom = 0;     // unprintable borders, tenths of a mm
    std::string media;                                // empty for a user size
    // Width and height are fixed when the DC is made; pixels is set just while a page is open.
    plat::Surface page;
    HDC dc = 0;
    ABORTPROC abort = nullptr;
    // implicitPage marks a page opened by an escape rather than by the program, which DocEndDoc
    // may drop if blank. aborting is set while the abort procedure runs.
    bool inDoc = false, inPage = false, implicitPage = false, aborting = false;
    std::string path, docName;
    cairo_surface_t* pdf = nullptr;
    cairo_t* cr = nullptr;
    // Text of the open page, held back until EmitPage so that it is drawn above the image.
    std::vector<PrintedGlyph> glyphs;
    int pages = 0;
};

std::map<std::string, cairo_font_face_t*>& Faces() {
    static std::map<std::string, cairo_font_face_t*> faces;
    return faces;
}

cairo_font_face_t* FaceOf(const PrintedGlyph& g) {
    // File, index within the file and style together make the key, for example "x.ttc#1bi" for the
    // second face, bold and italic. The map holds the reference, so callers must not destroy the
    // face they get.
    std::string key = std::string(g.fontPath) + '#' + std::to_string(g.fontIndex) + (g.bold ? "b" : "") +
                      (g.italic ? "i" : "");
    auto found = Faces().find(key);
    if (found != Faces().end()) return found->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, (const FcChar8*)g.fontPath);
    FcPatternAddInteger(pattern, FC_INDEX, g.fontIndex);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    unsigned flags = (g.bold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (g.italic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
    if (flags) cairo_ft_font_face_set_synthesize(face, flags);
    Faces()[key] = face;
    return face;
}

std::string Utf8OfCodePoint(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += (char)cp;
    } else if (cp < 0x800) {
        s += (char)(0xC0 | (cp >> 6));
        s += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+3042 takes this branch and gives E3 81 82.
        s += (char)(0xE0 | (cp >> 12));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xF0 | (cp >> 18));
        s += (char)(0x80 | ((cp >> 12) & 0x3F));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}

// 254 tenths of a mm and 72 points both make an inch, so A4's 2100 comes to about 595.3 points.
double Points(int tenthsMm) { return tenthsMm * 72.0 / 254.0; }

// Works without an open page too, since deleting a null pointer does nothing. The page's width and
// height are kept for the next DocStartPage.
void FreePage(Record* r) {
    delete[] r->page.pixels;
    r->page.pixels = nullptr;
    r->glyphs.clear();
    r->inPage = false;
    r->implicitPage = false;
}

// Glyphs are checked first because text is not looked for in the pixels. The top byte of a pixel
// holds no colour and is masked off.
bool PageIsEmpty(const Record* r) {
    if (!r->glyphs.empty()) return false;
    size_t n = (size_t)r->page.width * r->page.height;
    for (size_t i = 0; i < n; ++i)
        if ((r->page.pixels[i] & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}

// Writes the page into the PDF: its pixels that are not white, then its text.
void EmitPage(Record* r) {
    cairo_t* cr = r->cr;
    cairo_save(cr);
    // Pixel (0, 0) is the corner of the printable area, so the origin moves in by the left and top
    // borders. The scale then makes 300 pixels 72 points.
    cairo_translate(cr, Points(r->left), Points(r->top));
    cairo_scale(cr, 72.0 / Dpi, 72.0 / Dpi);
    int w = r->page.width, h = r->page.height;
    // The box starts inside out; x1 is still -1 after the scan when the page has no ink, and no
    // image is written then.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = r->page.pixels + (size_t)y * w;
        for (int x = 0; x < w; ++x) {
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 >= 0) {
        // A few white pixels round the ink, so that the image's edges,
        // blended when it is scaled, hold no ink.
        x0 = std::max(0, x0 - 4);
        y0 = std::max(0, y0 - 4);
        // Ink from x 10 to 20 gives an image from 6 to 24, 19 pixels wide, unless the page's edge
        // cuts it.
        x1 = std::min(w - 1, x1 + 4);
        y1 = std::min(h - 1, y1 + 4);
        // The image uses the page's pixels in place, with the stride of a full row, so the page
        // must not be freed before this function has returned.
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            (unsigned char*)(r->page.pixels + (size_t)y0 * w + x0), CAIRO_FORMAT_RGB24, x1 - x0 + 1, y1 - y0 + 1,
            w * 4);
        cairo_set_source_surface(cr, image, x0, y0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        cairo_fill(cr);
        cairo_surface_destroy(image);
    }
    for (const PrintedGlyph& g : r->glyphs) {
        cairo_set_font_face(cr, FaceOf(g));
        cairo_matrix_t m;
        // The font's x axis goes to emX times (ux, uy) and its y axis to emY times (vx, vy), so
        // turned and stretched text needs no other transformation.
        cairo_matrix_init(&m, g.emX * g.ux, g.emX * g.uy, g.emY * g.vx, g.emY * g.vy, 0, 0);
        cairo_set_font_matrix(cr, &m);
        cairo_set_source_rgb(cr, ((g.colour >> 16) & 0xFF) / 255.0, ((g.colour >> 8) & 0xFF) / 255.0,
                             (g.colour & 0xFF) / 255.0);
        cairo_glyph_t glyph{g.glyphIndex, g.x, g.y};
        // A glyph without a code point is given U+FFFD, so that its cluster still has some text.
        std::string utf8 = Utf8OfCodePoint(g.codePoint ? g.codePoint : 0xFFFD);
        // Ties the bytes of one character to one glyph, which is what lets a PDF reader search and
        // copy it. U+3042 makes a cluster of 3 bytes and 1 glyph.
        cairo_text_cluster_t cluster{(int)utf8.size(), 1};
        cairo_show_text_glyphs(cr, utf8.c_str(), (int)utf8.size(), &glyph, 1, &cluster, 1, (cairo_text_cluster_flags_t)0);
    }
    // Undoes the shift and scale before the page ends; otherwise they would add up from page to
    // page.
    cairo_restore(cr);
    cairo_show_page(cr);
    ++r->pages;
}

// Ends a document early: releases cairo's objects, removes the file unless keep is set, and drops
// an open page. DocEndDoc does its own closing because it needs the surface's status.
void CloseDocument(Record* r, bool keep) {
    if (r->cr) cairo_destroy(r->cr);
    r->cr = nullptr;
    if (r->pdf) {
        cairo_surface_finish(r->pdf);
        cairo_surface_destroy(r->pdf);
    }
    r->pdf = nullptr;
    if (!keep && !r->path.empty()) unlink(r->path.c_str());
    r->inDoc = false;
    FreePage(r);
}

// The records this module made; a printer DC may carry another's.
std::set<void*>& Live() {
    static std::set<void*> live;
    return live;
}

// Looks the pointer up before casting it, so a record of another module, or one already deleted,
// is not read.
Record* Own(void* record) { return Live().count(record) ? (Record*)record : nullptr; }

Record* RecordOf(HDC dc) { return Own(plat::GdiPrinterOfDC(dc)); }



// The file the PDF printer writes: the job's own, its port, or one the
// user names.  Empty when the user cancels.
std::string PdfPath(Record* r, const DOCINFO* info) {
    if (info && info->lpszOutput && *info->lpszOutput) return info->lpszOutput;
    std::string port = r->port;
    // A port that ends in a colon, such as "LPT1:", names a device and not a file, so it leads to
    // the dialog as "FILE:" does.
    if (!port.empty() && port != "FILE:" && port.back() != ':') return port;
    char file[260] = "";
    std::string base = info && info->lpszDocName ? info->lpszDocName : "";
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    size_t dot = base.rfind('.');
    // A dot at the very start is kept as part of the name. A document "C:/DOC/letter.txt" is
    // offered as "letter.pdf".
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    if (base.empty() || base == "(無題)") base = "print";
    std::snprintf(file, sizeof file, "%s.pdf", base.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = "PDF (*.pdf)\0*.pdf\0すべて (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "ファイルへ出力";
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileName(&ofn)) return std::string();
    std::string path = file;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool CallAbort(Record* r) {
    // No procedure means go on. The flag stops a second call from inside the procedure, which
    // would happen if it drew text on this DC, since TextRun calls here.
    if (!r->abort || r->aborting) return true;
    r->aborting = true;
    BOOL go = r->abort(r->dc, 0);
    r->aborting = false;
    return go != 0;
}

}  // namespace

std::vector<PrinterName> ListPrinters() {
    // The PDF printer stands first and needs no CUPS, so the list is not empty even without a
    // print server.
    std::vector<PrinterName> list{PrinterName{"PDF", "vjpdf", "FILE:"}};
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // An instance is a saved set of options for a queue, not a queue of its own, so it is left
    // out.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) list.push_back(PrinterName{dests[i].name, "vjcups", "CUPS:"});
    cupsFreeDests(n, dests);
    return list;
}

PrinterName FindDefaultPrinter() {
    PrinterName p{"PDF", "vjpdf", "FILE:"};
    // A null name asks CUPS for the default destination; without one, the PDF printer is the
    // answer.
    if (cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
        p = PrinterName{d->name, "vjcups", "CUPS:"};
        cupsFreeDests(1, d);
    }
    return p;
}

int ExtDeviceMode(HWND owner, HINSTANCE, LPDEVMODE out, LPSTR device, LPSTR, LPDEVMODE in, LPSTR,
                        UINT mode) {
    // Mode 0 asks for the size of the structure, so that the caller can allocate it.
    if (mode == 0) return (int)sizeof(DEVMODE);
    DEVMODE& current = SettingsOf(device);
    // Changes are made on a copy, in a fixed order: the caller's values, then the dialog, which
    // shows them. A cancelled dialog returns before out or the stored settings are written.
    DEVMODE work = current;
    if ((mode & DM_MODIFY) && in) Merge(PapersOf(device), &work, *in);
    if (mode & DM_PROMPT) {
        if (RunPrompt(owner, device, &work) != IDOK) return IDCANCEL;
    }
    if ((mode & DM_COPY) && out) *out = work;
    if (mode & DM_UPDATE) current = work;
    return IDOK;
}

// With a null out, the three list queries give just the count, so a caller can size its buffer: 2
// bytes a paper for codes, 4 for sizes and 64 for names. They share one order, so entry i is the
// same paper in each.
DWORD DeviceCapabilities(LPSTR device, LPSTR, UINT capability, LPSTR out, LPDEVMODE) {
    const std::vector<QueuePaper>& papers = PapersOf(device).papers;
    const int count = (int)papers.size();
    switch (capability) {
    case DC_FIELDS: return DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES;
    case DC_COPIES: return 99;
    case DC_PAPERS:
        if (out)
            for (int i = 0; i < count; ++i) {
                WORD code = (WORD)papers[i].code;
                std::memcpy(out + 2 * i, &code, 2);
            }
        return count;
    case DC_PAPERSIZE:
        if (out)
            for (int i = 0; i < count; ++i) {
                int16_t size[2] = {papers[i].width, papers[i].length};
                std::memcpy(out + 4 * i, size, 4);
            }
        return count;
    case DC_PAPERNAMES:
        if (out)
            for (int i = 0; i < count; ++i) {
                std::memset(out + 64 * i, 0, 64);
                std::snprintf(out + 64 * i, 64, "%s", papers[i].name.c_str());
            }
        return count;
    default:
        return (DWORD)-1;
    }
}

}  // namespace plat::print

using namespace plat::print;

namespace {

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE* devmode) {
    const Kind kind = KindOfDriver(driver);
    if (kind == Kind::None || !device || !*device) return 0;
    if (kind == Kind::Cups && !CupsHasQueue(device)) return 0;
    auto r = std::make_unique<Record>();
    r->kind = kind;
    r->device = device;
    r->port = port ? port : "";
    // A copy, so later changes to the device's settings do not reach a DC that already exists.
    r->dm = SettingsOf(device);
    const PaperList& papers = kind == Kind::Pdf ? FixedPapers() : PapersOf(device);
    if (devmode) Merge(papers, &r->dm, *devmode);
    PaperSize(papers, r->dm, &r->paperWidth, &r->paperLength, &r->media);
    // Found again by media name for its borders. A user size has no name and so gets none, which
    // makes the entire sheet the page.
    const QueuePaper* chosen = PaperOfMedia(papers, r->media.c_str());
    bool turned = r->dm.dmOrientation == DMORIENT_LANDSCAPE;
    if (chosen && chosen->bordersKnown) {
        if (turned) {
            // A landscape page is the upright sheet turned a quarter clockwise: its left edge is
            // the sheet's bottom, its top the left, its right the top and its bottom the right.
            r->left = chosen->bottom, r->top = chosen->left, r->right = chosen->top, r->bottom = chosen->right;
        } else {
            r->left = chosen->left, r->top = chosen->top, r->right = chosen->right, r->bottom = chosen->bottom;
        }
    } else if (kind == Kind::Cups && !r->media.empty()) {
        // The queue's own margins for the paper, when it tells them.
        if (cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, device, nullptr)) {
            if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {
                cups_size_t size{};
                if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, d, info, r->media.c_str(), CUPS_MEDIA_FLAGS_DEFAULT,
                                           &size)) {
                    int l = size.left / 10, t = size.top / 10, rt = size.right / 10, b = size.bottom / 10;
                    if (turned) {
                        r->left = b, r->top = l, r->right = t, r->bottom = rt;
                    } else {
                        r->left = l, r->top = t, r->right = rt, r->bottom = b;
                    }
                }
                cupsFreeDestInfo(info);
            }
            cupsFreeDests(1, d);
        }
    }
    // Tenths of a mm become pixels, rounded down: upright A4 without borders is 2100 * 300 / 254 =
    // 2480 wide and 3507 high. The product is taken in 64 bits.
    r->page.width = (int)((int64_t)(r->paperWidth - r->left - r->right) * Dpi / 254);
    r->page.height = (int)((int64_t)(r->paperLength - r->top - r->bottom) * Dpi / 254);
    if (r->page.width <= 0 || r->page.height <= 0) return 0;
    HDC dc = GdiCreatePrinterDC(&r->page, Dpi, r.get());
    if (!dc) return 0;
    r->dc = dc;
    // From here Own accepts the record, and it lasts until DCDeleted. On the failures above, the
    // unique_ptr frees it.
    Live().insert(r.get());
    r.release();
    return dc;
}

void DCDeleted(void* record) {
    Record* r = Own(record);
    if (!r) return;
    // A document still open when its DC goes is thrown away together with its file.
    if (r->inDoc) CloseDocument(r, false);
    Live().erase(record);
    delete r;
}

bool TextRun(void* record) {
    Record* r = Own(record);
    if (!r) return false;
    // Gives the abort procedure a chance to run during a long page. Its answer is not used here;
    // DocEndPage asks again and acts on it.
    if (r->inPage) CallAbort(r);
    return true;
}

void Glyph(void* record, const plat::PrintedGlyph& glyph) {
    Record* r = Own(record);
    // Text drawn while no page is open is dropped.
    if (r && r->inPage) r->glyphs.push_back(glyph);
}

int DocSetAbortProc(HDC dc, ABORTPROC proc) {
    Record* r = RecordOf(dc);
    if (!r) return SP_ERROR;
    r->abort = proc;
    return 1;
}

int DocStartDoc(HDC dc, const DOCINFO* info) {
    Record* r = RecordOf(dc);
    if (!r || r->inDoc) return SP_ERROR;
    r->docName = info && info->lpszDocName ? info->lpszDocName : "";
    if (r->kind == Kind::Pdf) {
        r->path = PdfPath(r, info);
        if (r->path.empty()) return SP_ERROR;
    } else if (info && info->lpszOutput && *info->lpszOutput) {
        r->path = info->lpszOutput;
        r->kind = Kind::Pdf;
    } else {
        // mkstemp replaces the X's and creates the file, which reserves the name; the descriptor
        // is closed because cairo opens the file by its path.
        char name[] = "/tmp/vjprintXXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return SP_ERROR;
        close(fd);
        r->path = name;
    }
    // The PDF page has the size of the full sheet, not of the printable area; EmitPage moves the
    // drawing in by the borders.
    r->pdf = cairo_pdf_surface_create(r->path.c_str(), Points(r->paperWidth), Points(r->paperLength));
    if (cairo_surface_status(r->pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(r->pdf);
        r->pdf = nullptr;
        // Just the temporary file is removed here; a path the user or the job chose is left alone.
        if (r->kind == Kind::Cups) unlink(r->path.c_str());
        return SP_ERROR;
    }
    std::string title = r->docName;
    std::string utf8;
    if (plat::SjisToUtf8(title, &utf8)) cairo_pdf_surface_set_metadata(r->pdf, CAIRO_PDF_METADATA_TITLE, utf8.c_str());
    r->cr = cairo_create(r->pdf);
    r->inDoc = true;
    r->pages = 0;
    static int job = 0;
    // Job numbers count from 1 across the DCs, so a result above 0 means success, as DocEscape
    // tests.
    return ++job;
}

int DocStartPage(HDC dc) {
    Record* r = RecordOf(dc);
    if (!r || !r->inDoc) return SP_ERROR;
    // Starting a page that is already open changes nothing, so a program may call this after the
    // STARTDOC escape has opened one.
    if (r->inPage) return 1;
    size_t n = (size_t)r->page.width * r->page.height;
    // An upright A4 page without borders takes 2480 * 3507 * 4 bytes, about 35 MB, so the pixels
    // exist just while a page is open.
    r->page.pixels = new (std::nothrow) uint32_t[n];
    if (!r->page.pixels) return SP_ERROR;
    std::fill(r->page.pixels, r->page.pixels + n, 0xFFFFFFu);
    r->glyphs.clear();
    r->inPage = true;
    r->implicitPage = false;
    // Has to come after the allocation, since it hands GDI the surface with its new pixels.
    plat::GdiSetPrinterPage(dc, &r->page);
    return 1;
}

int DocEndPage(HDC dc) {
    Record* r = RecordOf(dc);
    if (!r || !r->inDoc || !r->inPage) return SP_ERROR;
    if (!CallAbort(r)) {
        // A refusal by the abort procedure ends the entire document and deletes its file, not just
        // this page.
        CloseDocument(r, false);
        return SP_APPABORT;
    }
    EmitPage(r);
    FreePage(r);
    return cairo_surface_status(r->pdf) == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
}

int DocEndDoc(HDC dc) {
    Record* r = RecordOf(dc);
    if (!r || !r->inDoc) return SP_ERROR;
    if (r->inPage) {
        // After STARTDOC, drawing, NEWFRAME and ENDDOC, the page NEWFRAME opened is blank and is
        // dropped, so one page comes out. A blank page the program opened itself is still printed.
        if (r->implicitPage && PageIsEmpty(r)) FreePage(r);
        else EmitPage(r);
    }
    if (r->pages == 0) {
        // A document without pages still makes a file of one blank page.
        cairo_show_page(r->cr);
    }
    cairo_destroy(r->cr);
    r->cr = nullptr;
    cairo_surface_finish(r->pdf);
    // Finishing writes the rest of the file, so the status is read after it and before the surface
    // is released.
    bool ok = cairo_surface_status(r->pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(r->pdf);
    r->pdf = nullptr;
    FreePage(r);
    r->inDoc = false;
    if (r->kind == Kind::Cups) {
        if (ok) {
            int count = 0;
            cups_option_t* options = nullptr;
            char copies[8];
            std::snprintf(copies, sizeof copies, "%d", std::max<int>(1, r->dm.dmCopies));
            count = cupsAddOption("copies", copies, count, &options);
            // Without a media name, as for a user size, the choice of paper is left to the queue.
            if (!r->media.empty()) count = cupsAddOption("media", r->media.c_str(), count, &options);
            std::string title;
            if (!plat::SjisToUtf8(r->docName, &title)) title = "VJ";
            int id = cupsPrintFile(r->device.c_str(), r->path.c_str(), title.c_str(), count, options);
            cupsFreeOptions(count, options);
            // cupsPrintFile answers the job's number, or 0 when it failed.
            ok = id > 0;
        }
        // The temporary file goes whether or not printing worked; its contents have been sent by
        // the time cupsPrintFile returns.
        unlink(r->path.c_str());
    } else if (!ok) {
        unlink(r->path.c_str());
    }
    return ok ? 1 : SP_ERROR;
}

int DocAbortDoc(HDC dc) {
    Record* r = RecordOf(dc);
    if (!r || !r->inDoc) return SP_ERROR;
    CloseDocument(r, false);
    return 1;
}

int DocEscape(HDC dc, int escape, int count, LPCSTR in, void* out) {
    Record* r = RecordOf(dc);
    switch (escape) {
    case QUERYESCSUPPORT: {
        if (!in || count < 2) return 0;
        // The code is copied out because in is a byte pointer that need not be aligned for a
        // 16-bit read.
        int16_t asked;
        std::memcpy(&asked, in, 2);
        return asked == NEWFRAME || asked == ABORTDOC || asked == SETABORTPROC || asked == STARTDOC ||
               asked == ENDDOC || asked == QUERYESCSUPPORT;
    }
    case SETABORTPROC: return DocSetAbortProc(dc, (ABORTPROC)(void*)in);
    case STARTDOC: {
        // A positive count limits the name, which then needs no terminator; otherwise the text
        // must end in a null.
        std::string name = in ? std::string(in, count > 0 ? strnlen(in, (size_t)count) : strlen(in)) : "";
        DOCINFO info{sizeof(DOCINFO), name.c_str(), nullptr};
        (void)out;
        int job = DocStartDoc(dc, &info);
        if (job <= 0) return job;
        int page = DocStartPage(dc);
        if (page <= 0) return page;
        // Set after DocStartPage, which clears the flag for each new page.
        r->implicitPage = true;
        return job;
    }
    case NEWFRAME: {
        // Ends the current page and opens the next at once, because programs that print by escapes
        // do not start pages themselves.
        int done = DocEndPage(dc);
        if (done <= 0) return done;
        int page = DocStartPage(dc);
        if (page > 0 && r) r->implicitPage = true;
        return page;
    }
    case ENDDOC: return DocEndDoc(dc);
    case ABORTDOC: return DocAbortDoc(dc);
    default: return 0;
    }
}

}  // namespace

// The driver's table, the one name the library gives.
extern "C" __attribute__((visibility("default"))) const PrintDriver* VjPrintDriver() {
    // The entries are matched to PrintDriver by position. Several neighbours, such as DocStartPage
    // and DocEndPage, have the same signature, so the compiler would not notice two of them
    // swapped.
    static const PrintDriver driver = {ListPrinters, FindDefaultPrinter, ExtDeviceMode, DeviceCapabilities,
                                       CreateDC,     DCDeleted,          TextRun,       Glyph,
                                       DocSetAbortProc, DocStartDoc,     DocStartPage,  DocEndPage,
                                       DocEndDoc,    DocAbortDoc,        DocEscape};
    return &driver;
}
