// The layer's printers: the PDF printer's DCs and pages as pdfinfo and
// pdftotext read the file back, the job calls and the abort procedure, the
// older job escapes, the built-in driver entries and PrintDlg's device
// modes and printer DCs.
#include "platform/dialogs/dlgtest.h"
#include "plat/unicode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace dlgtest;

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// "Pages:" and "Page size:" of pdfinfo.
std::string Info(const std::string& path, const char* field)
{
    std::string all = Shell("pdfinfo '" + path + "' 2>&1");
    size_t at = all.find(field);
    if (at == std::string::npos) return "(" + all + ")";
    size_t end = all.find('\n', at);
    std::string line = all.substr(at + std::strlen(field), end - at - std::strlen(field));
    while (!line.empty() && line[0] == ' ') line.erase(0, 1);
    return line;
}

// The file's text in Shift-JIS, as the literals here are.
std::string Text(const std::string& path)
{
    std::string utf8 = Shell("pdftotext -enc UTF-8 '" + path + "' - 2>&1"), sjis;
    return plat::Utf8ToSjis(utf8, &sjis) ? sjis : "(not Shift-JIS) " + utf8;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct PrinterTest : DialogTest {
    std::string path;
    void SetUp() override
    {
        DialogTest::SetUp();
        char name[] = "/tmp/vjprinttestXXXXXX";
        int fd = mkstemp(name);
        close(fd);
        unlink(name);
        path = std::string(name) + ".pdf";
    }
    void TearDown() override
    {
        unlink(path.c_str());
        DialogTest::TearDown();
    }
};

DEVMODE Mode(int paper, int orientation, int width = 0, int length = 0)
{
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | (width ? DM_PAPERWIDTH | DM_PAPERLENGTH : 0);
    dm.dmPaperSize = (int16_t)paper;
    dm.dmOrientation = (int16_t)orientation;
    dm.dmPaperWidth = (int16_t)width;
    dm.dmPaperLength = (int16_t)length;
    return dm;
}

HFONT Mincho(int height)
{
    LOGFONT lf{};
    lf.lfHeight = (int16_t)-height;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
    return CreateFontIndirect(&lf);
}

TEST_F(PrinterTest, PdfPrinterAnswersAsItsPaperAt300Dpi)
{
    struct Case {
        DEVMODE dm;
        int horzRes, vertRes, horzSize, vertSize;
        const char* size;
    } cases[] = {
        {Mode(DMPAPER_A4, DMORIENT_PORTRAIT), 2480, 3507, 210, 297, "595.276 x 841.89 pts (A4)"},
        {Mode(DMPAPER_A4, DMORIENT_LANDSCAPE), 3507, 2480, 297, 210, "841.89 x 595.276 pts (A4)"},
        {Mode(DMPAPER_B5, DMORIENT_PORTRAIT), 2149, 3035, 182, 257, "515.906 x 728.504 pts"},
        {Mode(DMPAPER_USER, DMORIENT_PORTRAIT, 1000, 1500), 1181, 1771, 100, 150, "283.465 x 425.197 pts"},
    };
    for (const Case& c : cases) {
        HDC dc = CreateDC("vjpdf", "PDF", path.c_str(), &c.dm);
        ASSERT_NE(dc, 0);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horzRes);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vertRes);
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.horzSize);
        EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.vertSize);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        DOCINFO info{sizeof(DOCINFO), "size", nullptr};
        ASSERT_GT(StartDoc(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        EXPECT_EQ(Info(path, "Page size:"), c.size);
        DeleteDC(dc);
    }
    // No such printer or driver: no DC.
    EXPECT_EQ(CreateDC("vjcups", "no-such-queue-here", "CUPS:", nullptr), 0);
    EXPECT_EQ(CreateDC("epson", "PDF", "FILE:", nullptr), 0);
}

TEST_F(PrinterTest, PagesHoldTheirTextInOrderOverTheirDrawing)
{
    DEVMODE dm = Mode(DMPAPER_A4, DMORIENT_PORTRAIT);
    HDC dc = CreateDC("vjpdf.drv", "PDF", path.c_str(), &dm);
    ASSERT_NE(dc, 0);
    int calls = 0;
    static int* seen;
    seen = &calls;
    SetAbortProc(dc, [](HDC, int) -> BOOL {
        ++*seen;
        return TRUE;
    });
    DOCINFO info{sizeof(DOCINFO), "日本語.txt", nullptr};
    ASSERT_GT(StartDoc(dc, &info), 0);
    HFONT font = Mincho(60);
    for (int page = 1; page <= 3; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        HGDIOBJ old = SelectObject(dc, font);
        char line[64];
        std::snprintf(line, sizeof line, "第%d頁の日本語印刷", page);
        TextOut(dc, 200, 200, line, (int)std::strlen(line));
        TextOut(dc, 200, 300, "second line", 11);
        RECT band{100, 100, 2000, 150};
        FillRect(dc, &band, (HBRUSH)GetStockObject(BLACK_BRUSH));
        SelectObject(dc, old);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_GE(calls, 3);
    EXPECT_EQ(Info(path, "Pages:"), "3");
    std::string text = Text(path);
    size_t p1 = text.find("第1頁の日本語印刷"), p2 = text.find("第2頁"), p3 = text.find("第3頁");
    ASSERT_NE(p1, std::string::npos) << text;
    EXPECT_NE(text.find("second line", p1), std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
    // The band is in the picture under the text.
    std::string png = path + "-1";
    Shell("pdftoppm -r 30 -f 1 -l 1 -gray '" + path + "' '" + png + "'");
    FILE* f = fopen((png + "-1.pgm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int w = 0, h = 0, max = 0;
    ASSERT_EQ(fscanf(f, "P5 %d %d %d", &w, &h, &max), 3);
    fgetc(f);
    std::string pixels((size_t)w * h, '\0');
    ASSERT_EQ(fread(&pixels[0], 1, pixels.size(), f), pixels.size());
    fclose(f);
    unlink((png + "-1.pgm").c_str());
    // 100 to 150 units down: 10 to 15 pixels at 30 dpi.
    int dark = 0;
    for (int x = 20; x < 190; ++x) dark += (unsigned char)pixels[(size_t)12 * w + x] < 128;
    EXPECT_GT(dark, 150);
    EXPECT_GT((unsigned char)pixels[(size_t)5 * w + 100], 200);
}

TEST_F(PrinterTest, AbortingLeavesNoFile)
{
    // By AbortDoc, and by an abort procedure that says stop at the page's end.
    for (int byProc = 0; byProc < 2; ++byProc) {
        HDC dc = CreateDC("vjpdf", "PDF", path.c_str(), nullptr);
        ASSERT_NE(dc, 0);
        if (byProc) SetAbortProc(dc, [](HDC, int) -> BOOL { return FALSE; });
        DOCINFO info{sizeof(DOCINFO), "x", nullptr};
        ASSERT_GT(StartDoc(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        Rectangle(dc, 10, 10, 100, 100);
        if (byProc) {
            EXPECT_EQ(EndPage(dc), SP_APPABORT);
            EXPECT_EQ(EndDoc(dc), SP_ERROR);
        } else {
            EXPECT_GT(AbortDoc(dc), 0);
        }
        EXPECT_FALSE(Exists(path));
        DeleteDC(dc);
    }
}

TEST_F(PrinterTest, OlderEscapesWrapTheJob)
{
    HDC dc = CreateDC("vjpdf", "PDF", path.c_str(), nullptr);
    ASSERT_NE(dc, 0);
    int16_t asked = NEWFRAME;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 2, (LPCSTR)&asked, nullptr), 1);
    ASSERT_GT(Escape(dc, STARTDOC, 4, "test", nullptr), 0);
    Rectangle(dc, 10, 10, 100, 100);
    ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    Rectangle(dc, 10, 10, 100, 100);
    ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    // The page NEWFRAME opened last holds nothing and is not printed.
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Info(path, "Pages:"), "2");
    DeleteDC(dc);
}

TEST_F(PrinterTest, DriverEntriesGiveDeviceModesAndPapers)
{
    HINSTANCE lib = LoadLibrary("VJPDF.DRV");
    ASSERT_GT(lib, 32);
    auto devMode = (LPFNDEVMODE)(void*)GetProcAddress(lib, MAKEINTRESOURCE(90));
    auto caps = (LPFNDEVCAPS)(void*)GetProcAddress(lib, MAKEINTRESOURCE(91));
    ASSERT_NE(devMode, nullptr);
    ASSERT_NE(caps, nullptr);
    char device[] = "PDF", port[] = "FILE:";
    EXPECT_EQ(devMode(0, lib, nullptr, device, port, nullptr, nullptr, 0), (int)sizeof(DEVMODE));
    DEVMODE dm{};
    ASSERT_EQ(devMode(0, lib, &dm, device, port, nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmCopies, 1);
    // Modified in a copy; the driver's own settings change only on DM_UPDATE.
    DEVMODE in = Mode(DMPAPER_B5, DMORIENT_LANDSCAPE), out{};
    ASSERT_EQ(devMode(0, lib, &out, device, port, &in, nullptr, DM_COPY | DM_MODIFY), IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_B5);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    ASSERT_EQ(devMode(0, lib, &out, device, port, nullptr, nullptr, DM_COPY), IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);
    // The prompt, cancelled and accepted by keys.
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_ESCAPE); });
    EXPECT_EQ(devMode(0, lib, &out, device, port, nullptr, nullptr, DM_COPY | DM_PROMPT), IDCANCEL);
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    EXPECT_EQ(devMode(0, lib, &out, device, port, &in, nullptr, DM_COPY | DM_MODIFY | DM_PROMPT), IDOK);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_B5);

    DWORD n = caps(device, port, DC_PAPERS, nullptr, nullptr);
    ASSERT_GT(n, 0u);
    std::vector<WORD> codes(n);
    std::vector<int16_t> sizes(2 * n);
    std::vector<char> names(64 * n);
    EXPECT_EQ(caps(device, port, DC_PAPERS, (LPSTR)codes.data(), nullptr), n);
    EXPECT_EQ(caps(device, port, DC_PAPERSIZE, (LPSTR)sizes.data(), nullptr), n);
    EXPECT_EQ(caps(device, port, DC_PAPERNAMES, names.data(), nullptr), n);
    size_t a4 = std::find(codes.begin(), codes.end(), DMPAPER_A4) - codes.begin();
    ASSERT_LT(a4, n);
    EXPECT_EQ(sizes[2 * a4], 2100);
    EXPECT_EQ(sizes[2 * a4 + 1], 2970);
    EXPECT_STREQ(&names[64 * a4], "A4");
    EXPECT_TRUE(FreeLibrary(lib));
    // Other driver files are not the layer's.
    EXPECT_LE(LoadLibrary("EPSON.DRV"), 32);
}

TEST_F(PrinterTest, PrintDialogReturnsADeviceModeAndAPrinterDC)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
    // The PDF printer is listed first when CUPS has no default; choose it
    // and landscape.
    plat::HeadlessSetModalCallback([] {
        HWND d = GetActiveWindow();
        HWND list = GetDlgItem(d, cmb1);
        int n = (int)SendMessage(list, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char line[128];
            SendMessage(list, CB_GETLBTEXT, (WPARAM)i, (LPARAM)line);
            if (std::strncmp(line, "PDF (", 5) == 0) SendMessage(list, CB_SETCURSEL, (WPARAM)i, 0);
        }
        CheckRadioButton(d, rad1 + 8, rad1 + 9, rad1 + 9);
        plat::HeadlessKey(VK_RETURN);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDevMode, 0);
    DEVMODE dm;
    std::memcpy(&dm, GlobalLock(pd.hDevMode), sizeof dm);
    GlobalUnlock(pd.hDevMode);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    ASSERT_NE(pd.hDC, 0);
    EXPECT_GT(GetDeviceCaps(pd.hDC, HORZRES), GetDeviceCaps(pd.hDC, VERTRES));
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

}  // namespace

// A program of the layer that prints nothing, uses no X display and plays
// no sound starts without cairo, CUPS, the X libraries and ALSA: the printer
// driver, the X11 backend and the sound library load when first asked for.
TEST_F(PrinterTest, CairoCupsAndXLoadOnlyWhenAskedFor)
{
    char tmpl[] = "/tmp/vjprintloadXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // vjwsend finds no editor in an empty runtime folder and ends.
    const std::string loaded = Shell(std::string("LD_DEBUG=files XDG_RUNTIME_DIR=") + tmpl + " '" VJ_BIN_DIR
                                     "/vjwsend' IDM_FileSave 2>&1");
    rmdir(tmpl);
    ASSERT_NE(loaded.find("libvjplatform.so"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("libcups"), std::string::npos);
    EXPECT_EQ(loaded.find("libcairo"), std::string::npos);
    EXPECT_EQ(loaded.find("libX11"), std::string::npos);
    EXPECT_EQ(loaded.find("libasound"), std::string::npos);
    // Asked for, the driver is there.
    HINSTANCE lib = LoadLibrary("VJPDF.DRV");
    ASSERT_GT(lib, 32);
    auto devMode = (LPFNDEVMODE)(void*)GetProcAddress(lib, MAKEINTRESOURCE(90));
    ASSERT_NE(devMode, nullptr);
    char device[] = "PDF", port[] = "FILE:";
    EXPECT_EQ(devMode(0, lib, nullptr, device, port, nullptr, nullptr, 0), (int)sizeof(DEVMODE));
    EXPECT_NE(Shell("cat /proc/" + std::to_string(getpid()) + "/maps").find("libvjprint.so"), std::string::npos);
    FreeLibrary(lib);
}

// A library of the layer's own that is missing or lacks its entry is named
// on stderr with the reason: the editor started on the X display says why
// it has none.  The layer is a copy in a folder of its own, found first.
TEST_F(PrinterTest, LayerLibraryThatCannotBeOpenedIsNamed)
{
    struct Case {
        const char* beside;   // what stands in that folder as libvjx11.so ("" for nothing)
        const char* said;
    } cases[] = {
        {"", "libvjx11.so: cannot open shared object file"},
        {"libvjicon.so", "undefined symbol: VjX11Backend"},
    };
    for (const Case& c : cases) {
        char tmpl[] = "/tmp/vjlayerlibXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const std::string dir = tmpl;
        std::string copy = "cp '" VJ_BIN_DIR "/libvjplatform.so' '" + dir + "/'";
        if (*c.beside) copy += std::string(" && cp '" VJ_BIN_DIR "/") + c.beside + "' '" + dir + "/libvjx11.so'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        const std::string said = Shell("LD_LIBRARY_PATH='" + dir + "' VJ_BACKEND=x11 DISPLAY=:0 XDG_RUNTIME_DIR='" +
                                       dir + "' '" VJ_BIN_DIR "/vjw' 2>&1; echo \"ended $?\"");
        std::system(("rm -rf '" + dir + "'").c_str());
        EXPECT_NE(said.find(dir + "/libvjx11.so"), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("ended 1"), std::string::npos) << said;
    }
}
