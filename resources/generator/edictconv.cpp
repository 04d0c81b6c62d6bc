// Turns the EDICT Japanese-English dictionary (EUC-JP, one entry a line:
// headword [reading] /gloss/gloss/.../) into a tab-separated Shift-JIS
// dictionary that the dictionary library reads: the common entries (those
// marked (P)) under their headword and their reading, and each of their
// short English glosses pointing back to the Japanese.
//   edictconv <edict> <output>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/wjis.h"

namespace {

// EUC-JP to Shift-JIS; false for characters Shift-JIS lacks (JIS X 0212).
bool EucToSjis(const std::string& euc, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < euc.size(); i++) {
        const uint8_t c = uint8_t(euc[i]);
        if (c < 0x80) {
            *out += char(c);
        } else if (c == 0x8E && i + 1 < euc.size()) {
            *out += euc[++i];  // half-width katakana
        } else if (c >= 0xA1 && c <= 0xFE && i + 1 < euc.size()) {
            const uint16_t s = JisToSjis(uint8_t(c & 0x7F), uint8_t(euc[++i] & 0x7F));
            *out += char(s >> 8);
            *out += char(s & 0xFF);
        } else {
            return false;
        }
    }
    return true;
}

// A gloss without its leading "(n)", "(1)" and the like.
std::string Bare(std::string g)
{
    for (;;) {
        while (!g.empty() && g[0] == ' ') g.erase(0, 1);
        if (g.empty() || g[0] != '(') break;
        const size_t close = g.find(')');
        if (close == std::string::npos) break;
        g.erase(0, close + 1);
    }
    return g;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: edictconv <edict> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!in || !out) {
        std::cerr << "edictconv: cannot open the files\n";
        return 1;
    }
    std::string euc, line;
    bool header = true;
    while (std::getline(in, euc)) {
        if (header) {  // the first line names the file
            header = false;
            continue;
        }
        if (euc.find("/(P)/") == std::string::npos || !EucToSjis(euc, &line)) continue;
        const size_t slash = line.find(" /");
        if (slash == std::string::npos) continue;
        std::string head = line.substr(0, slash), reading;
        const size_t open = head.find(" [");
        if (open != std::string::npos) {
            const size_t close = head.find(']', open);
            reading = head.substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
            head.resize(open);
        }
        std::vector<std::string> glosses;
        for (size_t at = slash + 2; at < line.size();) {
            size_t end = line.find('/', at);
            if (end == std::string::npos) end = line.size();
            std::string g = line.substr(at, end - at);
            at = end + 1;
            if (g.empty() || g == "(P)" || g.compare(0, 4, "EntL") == 0) continue;
            glosses.push_back(g);
        }
        if (glosses.empty()) continue;
        std::string meaning;
        for (const std::string& g : glosses) meaning += (meaning.empty() ? "" : "; ") + g;
        const std::string japanese = reading.empty() ? head : head + " [" + reading + "]";
        out << head << '\t' << (reading.empty() ? "" : "[" + reading + "] ") << meaning << "\r\n";
        if (!reading.empty() && reading != head) out << reading << '\t' << head << ' ' << meaning << "\r\n";
        for (const std::string& g : glosses) {
            std::string key = Bare(g);
            if (key.compare(0, 3, "to ") == 0) key.erase(0, 3);
            if (key.empty() || key.size() > 40 || key.find('\t') != std::string::npos) continue;
            out << key << '\t' << japanese << "\r\n";
        }
    }
    return out ? 0 : 1;
}
