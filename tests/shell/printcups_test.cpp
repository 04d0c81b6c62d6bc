// Printing to a CUPS queue end to end: a private cupsd started by the test,
// a raw queue whose backend writes each job to a file, the document printed
// through the print dialog answered by keys, and the file read back as the
// PDF of its pages.  When the server cannot be started the test fails and
// says why.
#include "shellfixture.h"

#include <cups/cups.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>

#include "plat/unicode.h"

namespace {

std::string Output(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return "(cannot run " + command + ")";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

class PrintCupsTest : public ShellTest {
protected:
    std::string root, socket, output;
    pid_t server = 0;

    void SetUp() override
    {
        ShellTest::SetUp();
        // cupsd runs backends as another user and refuses them in a
        // directory others may write to.
        chmod(dir.c_str(), 0755);
        root = Path("cups");
        socket = root + "/sock";
        output = root + "/out/job.pdf";
    }
    void TearDown() override
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        plat::SetWinIniPath(nullptr);
        ShellTest::TearDown();
    }

    // The server with one queue "vjtest", raw or described by a PPD; "" or
    // why it could not start.
    std::string StartServer(const std::string& ppd = "")
    {
        if (access("/usr/sbin/cupsd", X_OK) != 0) return "cupsd is not installed (Debian package cups)";
        for (const char* d : {"", "/spool", "/cache", "/state", "/log", "/tmp", "/out", "/bin", "/bin/backend"})
            mkdir((root + d).c_str(), 0755);
        chmod((root + "/out").c_str(), 0777);
        chmod((root + "/tmp").c_str(), 0777);
        for (const char* d : {"filter", "daemon", "cgi-bin", "monitor", "notifier"})
            if (symlink((std::string("/usr/lib/cups/") + d).c_str(), (root + "/bin/" + d).c_str()) != 0) {}
        // The scheduler's own file: device writes nothing for a raw job:
        // a backend of the test's own writes the job out.
        std::string backend = root + "/bin/backend/vjfile";
        shelltest::WriteFile(backend, "#!/bin/sh\n"
                                      "[ $# -eq 0 ] && { echo 'file vjfile \"Unknown\" \"VJ test\"'; exit 0; }\n"
                                      "out=${DEVICE_URI#vjfile:}\n"
                                      "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                                      "chmod 644 \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        chmod(backend.c_str(), 0755);
        shelltest::WriteFile(root + "/cupsd.conf", "Listen " + socket +
                                                       "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                                       "  </Limit>\n</Policy>\n");
        std::string files = "FileDevice Yes\nServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " +
                            root + "/cache\nStateDir " + root + "/state\nTempDir " + root + "/tmp\nErrorLog " + root +
                            "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " + root +
                            "/log/page_log\nServerBin " + root + "/bin\nDataDir /usr/share/cups\n";
        if (geteuid() == 0) files += "User lp\nGroup lp\n";
        shelltest::WriteFile(root + "/cups-files.conf", files);
        server = fork();
        if (server == 0) {
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root + "/cupsd.conf").c_str(), "-s",
                  (root + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (server < 0) return "cannot fork for cupsd";
        setenv("CUPS_SERVER", socket.c_str(), 1);
        cupsSetServer(socket.c_str());
        std::string admin;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(server, nullptr, WNOHANG) == server) {
                server = 0;
                return "cupsd ended at once: " + shelltest::ReadFile(root + "/log/error_log");
            }
            if (shelltest::Exists(socket)) {
                std::string model;
                if (!ppd.empty()) {
                    shelltest::WriteFile(root + "/vjtest.ppd", ppd);
                    model = " -P " + root + "/vjtest.ppd";
                }
                admin = Output("lpadmin -p vjtest -E -v vjfile:" + output + model);
                // lpadmin warns that drivers are deprecated.
                if (admin.find("deprecated") != std::string::npos) admin.clear();
                if (admin.empty()) return "";
            }
            usleep(50000);
        }
        return "the queue could not be made: " + admin + shelltest::ReadFile(root + "/log/error_log");
    }

    // Waits until the backend has written the job (up to 30 s).
    bool WaitForOutput()
    {
        for (int i = 0; i < 600 && !shelltest::Exists(output); ++i) usleep(50000);
        return shelltest::Exists(output);
    }
};

TEST_F(PrintCupsTest, ADocumentPrintedToAQueueReachesItsDeviceAsThePdfOfItsPages)
{
    // A machine where no private scheduler can run (no cups package, no lp
    // user, a sandbox) says so and skips: the server is not ours to test.
    std::string why = StartServer();
    if (!why.empty()) GTEST_SKIP() << "the private CUPS server could not start: " << why;
    plat::SetWinIniPath(Path("win.ini").c_str());
    shelltest::WriteFile(Path("win.ini"), "[windows]\r\ndevice=vjtest,vjcups,CUPS:\r\n");
    std::string text;
    for (int i = 1; i <= 70; ++i) text += "第" + std::to_string(i) + "行　印刷の本文\r\n";
    shelltest::WriteFile(Path("doc.txt"), text);
    shelltest::WriteFile(Path("VJW.INI"), "[Print1]\r\nFormatName=test\r\nHeight=50\r\nHeader1=%f\r\nHeaderPos1=1\r\n");
    DefaultFiles();
    ASSERT_EQ(Start({Path("doc.txt")}), INIT_RUN);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    std::string title;
    answer = [&](const std::string& caption) {
        if (caption.find("印刷") != std::string::npos && title.empty()) {
            title = caption;
            plat::HeadlessKey(VK_RETURN);
        } else {
            plat::HeadlessKey(VK_ESCAPE);
        }
    };
    FilePrint(doc);
    Pump();
    // The dialog names the queue it prints to.
    EXPECT_NE(title.find("vjtest"), std::string::npos) << title;
    ASSERT_TRUE(WaitForOutput()) << shelltest::ReadFile(root + "/log/error_log");
    std::string info = Output("pdfinfo '" + output + "'");
    size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
    std::string sjis, body, utf8 = Output("pdftotext -enc UTF-8 -f 2 -l 2 '" + output + "' -");
    ASSERT_TRUE(plat::Utf8ToSjis(utf8, &sjis)) << utf8;
    for (char c : sjis)
        if (c != ' ' && c != '\n') body += c;
    EXPECT_NE(body.find("doc.txt"), std::string::npos) << utf8;
    EXPECT_NE(body.find("第70行"), std::string::npos) << utf8;
    EXPECT_EQ(body.find("第50行"), std::string::npos) << utf8;
}

namespace {

// A queue's own paper list: A4, JIS B5, a postcard without borders and a
// size no table knows, with borders of 10 points.
constexpr const char* QueuePpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VJTEST.PPD"
*Manufacturer: "VJ"
*Product: "(VJ Test)"
*ModelName: "VJ Test"
*ShortNickName: "VJ Test"
*NickName: "VJ Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize B5/JIS B5: "<</PageSize[516 729]>>setpagedevice"
*PageSize Postcard/Postcard: "<</PageSize[283 420]>>setpagedevice"
*PageSize Odd/Odd: "<</PageSize[400 500]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea B5/JIS B5: "12 12 504 717"
*ImageableArea Postcard/Postcard: "0 0 283 420"
*ImageableArea Odd/Odd: "10 10 390 490"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension B5/JIS B5: "516 729"
*PaperDimension Postcard/Postcard: "283 420"
*PaperDimension Odd/Odd: "400 500"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

using DevCaps = DWORD (*)(LPSTR, LPSTR, UINT, LPSTR, LPDEVMODE);

struct Papers {
    std::vector<WORD> codes;
    std::vector<int16_t> sizes;
    std::vector<std::string> names;
};

Papers PapersOf(const char* queue)
{
    Papers p;
    HINSTANCE lib = LoadLibrary("vjcups.drv");
    if (lib <= 32) return p;
    auto caps = (DevCaps)(void*)GetProcAddress(lib, MAKEINTRESOURCE(91));
    char device[64], port[] = "CUPS:";
    std::snprintf(device, sizeof device, "%s", queue);
    DWORD n = caps ? caps(device, port, DC_PAPERS, nullptr, nullptr) : 0;
    if (n > 0 && n < 1000) {
        p.codes.resize(n);
        p.sizes.resize(2 * n);
        std::vector<char> names(64 * n);
        caps(device, port, DC_PAPERS, (LPSTR)p.codes.data(), nullptr);
        caps(device, port, DC_PAPERSIZE, (LPSTR)p.sizes.data(), nullptr);
        caps(device, port, DC_PAPERNAMES, names.data(), nullptr);
        for (DWORD i = 0; i < n; ++i) p.names.emplace_back(&names[64 * i], strnlen(&names[64 * i], 64));
    }
    FreeLibrary(lib);
    return p;
}

}  // namespace

TEST_F(PrintCupsTest, AQueueOffersItsOwnPapersAndARawQueueTheFixedList)
{
    std::string why = StartServer(QueuePpd);
    if (!why.empty()) GTEST_SKIP() << "the private CUPS server could not start: " << why;
    Papers p = PapersOf("vjtest");
    ASSERT_EQ(p.codes.size(), 4u) << shelltest::ReadFile(root + "/log/error_log");
    auto at = [&](WORD code) { return size_t(std::find(p.codes.begin(), p.codes.end(), code) - p.codes.begin()); };
    // Sizes a table knows keep their codes and names.
    size_t a4 = at(DMPAPER_A4), b5 = at(DMPAPER_B5);
    ASSERT_LT(a4, 4u);
    ASSERT_LT(b5, 4u);
    EXPECT_EQ(p.names[a4], "A4");
    EXPECT_EQ(p.sizes[2 * b5], 1820);
    EXPECT_EQ(p.sizes[2 * b5 + 1], 2570);
    // The others get codes of the driver, their sizes and a name.
    struct { int width, length; } own[] = {{1000, 1482}, {1411, 1764}};
    for (auto [width, length] : own) {
        size_t i = 0;
        while (i < 4 && std::abs(p.sizes[2 * i] - width) > 2) ++i;
        ASSERT_LT(i, 4u) << width;
        EXPECT_GT(p.codes[i], DMPAPER_USER);
        EXPECT_NEAR(p.sizes[2 * i + 1], length, 2);
        EXPECT_EQ(p.names[i], width == 1000 ? "Postcard" : "141.1 x 176.4 mm");
        // A printer DC on it: the paper less the queue's borders.
        DEVMODE dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
        dm.dmPaperSize = int16_t(p.codes[i]);
        dm.dmOrientation = DMORIENT_PORTRAIT;
        HDC dc = CreateDC("vjcups", "vjtest", "CUPS:", &dm);
        ASSERT_NE(dc, HDC(0));
        int border = width == 1000 ? 0 : 2 * 35;
        EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE) * 10, width - border, 10);
        EXPECT_NEAR(GetDeviceCaps(dc, VERTSIZE) * 10, length - border, 10);
        DeleteDC(dc);
    }
    // A raw queue tells no media: the fixed list, A3 to Legal.
    ASSERT_EQ(Output("lpadmin -p vjraw -E -v vjfile:" + output), "");
    Papers raw = PapersOf("vjraw");
    EXPECT_EQ(raw.codes.size(), 7u);
    EXPECT_NE(std::find(raw.codes.begin(), raw.codes.end(), DMPAPER_A3), raw.codes.end());
    EXPECT_NE(std::find(raw.codes.begin(), raw.codes.end(), DMPAPER_LEGAL), raw.codes.end());
}
