// Reading printed PDF files back: pages, text, word boxes and pixels,
// through poppler's command-line tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/unicode.h"
#include "shellfixture.h"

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

std::string PdfPages(const std::string& path)
{
    std::string all = Shell("pdfinfo '" + path + "' 2>&1");
    size_t at = all.find("Pages:");
    if (at == std::string::npos) return "(" + all + ")";
    size_t end = all.find('\n', at);
    std::string v = all.substr(at + 6, end - at - 6);
    while (!v.empty() && v[0] == ' ') v.erase(0, 1);
    return v;
}

// The text of one page (0: all) without its blanks, in Shift-JIS as the
// literals here are.
std::string PdfText(const std::string& path, int page = 0)
{
    std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    std::string utf8 = Shell("pdftotext -enc UTF-8" + range + " '" + path + "' - 2>&1"), sjis, bare;
    if (!plat::Utf8ToSjis(utf8, &sjis)) return "(not Shift-JIS) " + utf8;
    for (size_t i = 0; i < sjis.size(); ++i) {
        unsigned char c = (unsigned char)sjis[i];
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            if (!(c == 0x81 && i + 1 < sjis.size() && (unsigned char)sjis[i + 1] == 0x40)) bare += sjis.substr(i, 2);
            ++i;
        } else if (c != ' ') {
            bare += char(c);
        }
    }
    return bare;
}

// A word of a page as pdftotext -bbox finds it: its text in Shift-JIS and
// its box in points from the page's top left corner.
struct PdfWord {
    std::string Text;
    double XMin, YMin, XMax, YMax;
};

std::vector<PdfWord> PdfWords(const std::string& path, int page = 1)
{
    std::vector<PdfWord> words;
    std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    std::string html = Shell("pdftotext -bbox -enc UTF-8" + range + " '" + path + "' - 2>/dev/null");
    for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        PdfWord w{};
        if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.XMin,
                        &w.YMin, &w.XMax, &w.YMax) != 4)
            continue;
        size_t open = html.find('>', at), close = html.find("</word>", at);
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::string utf8 = html.substr(open + 1, close - open - 1);
        if (!plat::Utf8ToSjis(utf8, &w.Text)) w.Text = utf8;
        words.push_back(w);
    }
    return words;
}

// Ink of a grey picture: dark pixels, blue and red outlines not counted.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * width + x]; }
};

Picture ReadPgm(const std::string& path)
{
    Picture p;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return p;
    int max = 0;
    if (fscanf(f, "P5 %d %d %d", &p.width, &p.height, &max) == 3 && p.width > 0 && p.height > 0) {
        fgetc(f);
        std::vector<uint8_t> grey(size_t(p.width) * p.height);
        if (fread(grey.data(), 1, grey.size(), f) == grey.size()) {
            p.ink.resize(grey.size());
            // Thin lines scaled down print light: any ink counts.
            for (size_t i = 0; i < grey.size(); ++i) p.ink[i] = grey[i] < 245;
        }
    }
    fclose(f);
    return p;
}

// Page one of a PDF file rendered at dpi dots per inch, grey.
Picture RenderPdfPage(const std::string& pdf, const std::string& base, int dpi, int page = 1)
{
    std::string n = std::to_string(page);
    Shell("pdftoppm -f " + n + " -l " + n + " -r " + std::to_string(dpi) + " -gray '" + pdf + "' '" + base + "'");
    Picture p = ReadPgm(base + "-" + n + ".pgm");
    if (!p.width) p = ReadPgm(base + "-0" + n + ".pgm");
    return p;
}

}  // namespace

// A test whose default printer is the PDF printer, writing to `pdf`.
class PdfPrinterTest : public ShellTest {
protected:
    std::string pdf;

    void SetUp() override
    {
        ShellTest::SetUp();
        pdf = Path("out.pdf");
        plat::SetWinIniPath(Path("win.ini").c_str());
        shelltest::WriteFile(Path("win.ini"), "[windows]\r\ndevice=PDF,vjpdf," + pdf + "\r\n");
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        plat::SetWinIniPath(nullptr);
    }
};

