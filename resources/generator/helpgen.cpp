// Writes the program's help as an HTML page: a topic for every command of
// the command table and for every dialog of the resource scripts, each at
// the anchor of its help context ("context-<number>"), with an index of
// them all.  The help viewer opens this page in place of VJW.HLP.
//   helpgen -o <page> -t <command table source> -I <include root> <script>...
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resources/generator/cmdrows.h"

namespace {

// One entry of the page, made from a command row or a dialog template. Context supplies both the
// heading's anchor and the index link's target, so the two must keep the same "context-" form.
struct Topic {
    unsigned Context;
    std::string Title;
    std::string Name;  // the English command name; empty for dialogs
};

// A file that cannot be opened gives an empty string and no message; callers then simply find no
// lines in it.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works byte by byte, which leaves UTF-8 intact because the bytes of its multi-byte characters are
// all 0x80 or above. For example, "A&B" becomes "A&amp;B".
std::string Html(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// The rows of the command table that carry a description.
std::vector<Topic> Commands(const std::string& source)
{
    std::vector<Topic> out;
    for (const CommandRowText& row : ReadCommandRows(source))
        if (!row.Description.empty()) out.push_back({row.Id, row.Description, row.Name});
    return out;
}

void Defines(const std::string& path, std::map<std::string, unsigned>* names)
{
    std::istringstream in(ReadAll(path));
    for (std::string line; std::getline(in, line);) {
        char name[128];
        unsigned value;
        // Both conversions must succeed: "#define NAME 120" stores 120, while a define with no
        // value or a quoted one is passed over. The width 127 leaves room for the terminating
        // zero. A repeated name takes the later value.
        if (std::sscanf(line.c_str(), "#define %127s %u", name, &value) == 2) (*names)[name] = value;
    }
}

// "NAME DIALOG ..." templates and their CAPTION lines.
void Dialogs(const std::string& script, const std::string& root, std::vector<Topic>* out)
{
    // Fresh for each script, and filled as #include lines are met, so an include must precede the
    // templates that use its symbols.
    std::map<std::string, unsigned> names;
    std::istringstream in(ReadAll(script));
    std::string pending;
    unsigned pendingId = 0;
    for (std::string line; std::getline(in, line);) {
        char word[256];
        if (std::sscanf(line.c_str(), "#include \"%255[^\"]\"", word) == 1) {
            Defines(root + "/" + word, &names);
            continue;
        }
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (second == "DIALOG" || second == "DIALOGEX") {
            // A name that is not a known symbol is read as a number: "120 DIALOG" gives 120, while
            // an unknown word gives 0 and so produces no topic. Testing count first keeps
            // operator[] from inserting the name.
            pendingId = names.count(first) ? names[first] : unsigned(std::strtoul(first.c_str(), nullptr, 10));
            pending = first;
            continue;
        }
        // pendingId is nonzero only between a template's first line and its CAPTION. Clearing it
        // afterwards allows one topic per template; a template without a CAPTION gets none.
        if (first == "CAPTION" && pendingId) {
            const std::vector<std::string> q = QuotedStrings(line);
            out->push_back({pendingId, q.empty() ? pending : q[0], ""});
            pendingId = 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output, table, root = ".";
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) output = argv[++i];
        else if (a == "-t" && i + 1 < argc) table = argv[++i];
        else if (a == "-I" && i + 1 < argc) root = argv[++i];
        else scripts.push_back(a);
    }
    if (output.empty() || table.empty()) {
        std::cerr << "usage: helpgen -o <page> -t <command table> -I <root> <script>...\n";
        return 2;
    }
    std::vector<Topic> commands = Commands(table), dialogs;
    for (const std::string& s : scripts) Dialogs(s, root, &dialogs);
    auto byContext = [](const Topic& a, const Topic& b) { return a.Context < b.Context; };
    std::sort(commands.begin(), commands.end(), byContext);
    std::sort(dialogs.begin(), dialogs.end(), byContext);
    // unique compares neighbours only, so it depends on the sort by number just above: 100, 120,
    // 120 becomes 100, 120.
    dialogs.erase(std::unique(dialogs.begin(), dialogs.end(),
                              [](const Topic& a, const Topic& b) { return a.Context == b.Context; }),
                  dialogs.end());

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    // Titles are copied in without conversion, so the table and scripts must be in the UTF-8
    // declared here.
    out << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>ＶＪ ヘルプ</title>\n"
           "<style>body{font-family:sans-serif;margin:2em}h3{margin-top:1.5em}.id{color:#666}</style>\n"
           "</head>\n<body>\n<h1 id=\"contents\">ＶＪ ヘルプ</h1>\n"
           "<p>日本語テキストエディタ ＶＪ のコマンドとダイアログの一覧です。</p>\n"
           "<ul><li><a href=\"#commands\">コマンド</a></li><li><a href=\"#dialogs\">ダイアログ</a></li>"
           "<li><a href=\"#index\">索引</a></li></ul>\n";
    out << "<h2 id=\"commands\">コマンド</h2>\n";
    for (const Topic& t : commands)
        out << "<h3 id=\"context-" << t.Context << "\">" << Html(t.Title) << "</h3>\n<p>キー定義名 <code>"
            << Html(t.Name) << "</code> <span class=\"id\">(コマンド番号 " << t.Context << ")</span></p>\n";
    out << "<h2 id=\"dialogs\">ダイアログ</h2>\n";
    for (const Topic& t : dialogs)
        out << "<h3 id=\"context-" << t.Context << "\">" << Html(t.Title) << "</h3>\n<p class=\"id\">(ダイアログ番号 "
            << t.Context << ")</p>\n";
    std::vector<Topic> all = commands;
    all.insert(all.end(), dialogs.begin(), dialogs.end());
    // Commands sort by English name and dialogs by caption. The comparison is by byte value, so
    // ASCII names precede Japanese captions.
    std::sort(all.begin(), all.end(), [](const Topic& a, const Topic& b) {
        const std::string& x = a.Name.empty() ? a.Title : a.Name;
        const std::string& y = b.Name.empty() ? b.Title : b.Name;
        return x < y;
    });
    out << "<h2 id=\"index\">索引</h2>\n<ul>\n";
    for (const Topic& t : all)
        out << "<li><a href=\"#context-" << t.Context << "\">" << Html(t.Name.empty() ? t.Title : t.Name + " " + t.Title)
            << "</a></li>\n";
    out << "</ul>\n</body>\n</html>\n";
    // Stream errors persist, so this one test also catches a failed open.
    return out ? 0 : 1;
}
