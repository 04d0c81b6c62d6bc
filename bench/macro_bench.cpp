// The macro engine against Lua 5.4 on the same loops, whole process against
// whole process: this program started again as the engine's host
// (`macro_bench --run FILE`: the test host compiles the file and runs it
// from its procedure main to the end) and `lua5.4 FILE`, each timed from its
// start to its exit, the two in turn.  Each side prints its result, and the
// two must agree.  Prints the medians and their ratios.  `--write DIR`
// writes the loops' files for a profiler.
//
// Beside the host, each loop runs in the real program on a private X
// display (bench/benchx.h): `vjw -M` of the loop ending the editor, and the
// loop sent with vjwsend to a running editor, each in turn with the host.
// The start rows take an empty macro: the host against Lua, and `vjw -M`
// ending the editor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "benchtext.h"
#include "benchx.h"
#include "tests/macroengine/testhost.h"

namespace {

struct Loop {
    const char* name;
    const char* macro;
    const char* lua;
    const char* macroResult = nullptr;  // where str$'s blanks make it differ from Lua's
};

// The same work on both sides.  The macro's variables are dim'd at the
// top, so Lua's are globals too.
const Loop Loops[] = {
    {"parenthesised term", "dim i, s\nsub main\ns = 0\nfor i = 1 to 5000000\ns = s + (i mod 7)\nnext\nprint str$(s)\nend sub\n",
     "s = 0\nfor i = 1, 5000000 do s = s + (i % 7) end\nprint(s)\n"},
    {"plain term", "dim i, s\nsub main\ns = 0\nfor i = 1 to 5000000\ns = s + i mod 7\nnext\nprint str$(s)\nend sub\n",
     "s = 0\nfor i = 1, 5000000 do s = s + i % 7 end\nprint(s)\n"},
    {"integer", "dim i, s\nsub main\ns = 0\nfor i = 1 to 3000000\ns = s + i mod 7\nnext\nprint str$(s)\nend sub\n",
     "s = 0\nfor i = 1, 3000000 do s = s + i % 7 end\nprint(s)\n"},
    {"string building",
     "dim i, n, a$\nsub main\nn = 0\nfor i = 1 to 1000000\na$ = a$ + chr$(65 + i mod 26)\n"
     "if len(a$) >= 200 then a$ = \"\" : n = n + 1\nnext\nprint str$(n) + \" \" + a$\nend sub\n",
     "n = 0\na = \"\"\nfor i = 1, 1000000 do a = a .. string.char(65 + i % 26)\n"
     "if #a >= 200 then a = \"\"; n = n + 1 end end\nprint(n .. \" \" .. a)\n"},
    {"string",
     "dim i, n, a$\nsub main\nn = 0\nfor i = 1 to 300000\na$ = \"abc\" + str$(i mod 100)\nn = n + len(a$)\nnext\n"
     "print str$(n)\nend sub\n",
     "n = 0\nfor i = 1, 300000 do a = \"abc\" .. tostring(i % 100); n = n + #a end\nprint(n)\n", "1767000"},
    {"comparisons and logic",
     "dim i, c\nsub main\nc = 0\nfor i = 1 to 3000000\nif (i mod 3 = 0 and i > 10) or i = 5 then c = c + 1\nnext\n"
     "print str$(c)\nend sub\n",
     "c = 0\nfor i = 1, 3000000 do if (i % 3 == 0 and i > 10) or i == 5 then c = c + 1 end end\nprint(c)\n"},
    {"do while", "dim i, s\nsub main\ni = 0\ns = 0\ndo while i < 3000000\ni = i + 1\ns = s + (i and 15)\nloop\n"
                "print str$(s)\nend sub\n",
     "i = 0\ns = 0\nwhile i < 3000000 do i = i + 1; s = s + (i & 15) end\nprint(s)\n"},
    {"if elseif else",
     "dim i, a, b, c\nsub main\nfor i = 1 to 3000000\nif i mod 4 = 0 then\na = a + 1\nelseif i mod 4 = 1 then\n"
     "b = b + 1\nelse\nc = c + 1\nend if\nnext\nprint str$(a) + str$(b) + str$(c)\nend sub\n",
     "a = 0 b = 0 c = 0\nfor i = 1, 3000000 do\nif i % 4 == 0 then a = a + 1 elseif i % 4 == 1 then b = b + 1 "
     "else c = c + 1 end end\nprint(a .. \" \" .. b .. \" \" .. c)\n"},
    {"array elements",
     "dim a[999], i, k\nsub main\nfor i = 1 to 3000000\nk = i mod 1000\na[k] = a[k] + (i and 7)\nnext\n"
     "print str$(a[5] + a[999])\nend sub\n",
     "a = {}\nfor k = 0, 999 do a[k] = 0 end\nfor i = 1, 3000000 do k = i % 1000; a[k] = a[k] + (i & 7) end\n"
     "print(a[5] + a[999])\n"},
    {"function call",
     "dim i, s\nfunction twice(x)\ntwice = x * 2\nend function\nsub main\nfor i = 1 to 1000000\n"
     "s = s + twice(i mod 7)\nnext\nprint str$(s)\nend sub\n",
     "s = 0\nfunction twice(x) return x * 2 end\nfor i = 1, 1000000 do s = s + twice(i % 7) end\nprint(s)\n"},
    {"sub call",
     "dim i, s\nsub add(x, y)\ns = s + x - y\nend sub\nsub main\nfor i = 1 to 1000000\nadd i mod 7, 1\nnext\n"
     "print str$(s)\nend sub\n",
     "s = 0\nfunction add(x, y) s = s + x - y end\nfor i = 1, 1000000 do add(i % 7, 1) end\nprint(s)\n"},
    {"string do while",
     "dim i, t$\nsub main\nt$ = \"go\"\ndo while t$ <> \"stop\"\ni = i + 1\nif i = 3000000 then t$ = \"stop\"\nloop\n"
     "print str$(i)\nend sub\n",
     "i = 0\nt = \"go\"\nwhile t ~= \"stop\" do i = i + 1; if i == 3000000 then t = \"stop\" end end\nprint(i)\n"},
    {"string if",
     "dim i, n, a$, b$\nsub main\na$ = \"apple\"\nb$ = \"apricot\"\nfor i = 1 to 3000000\nif a$ < b$ then n = n + 1\n"
     "if a$ = \"pear\" then n = n - 1\nnext\nprint str$(n)\nend sub\n",
     "n = 0\na = \"apple\"\nb = \"apricot\"\nfor i = 1, 3000000 do if a < b then n = n + 1 end\n"
     "if a == \"pear\" then n = n - 1 end end\nprint(n)\n"},
    {"element stores",
     "dim f[3999], r, i, j, n\nsub main\nfor r = 1 to 600\nfor i = 0 to 3999\nf[i] = 1\nnext\nfor i = 2 to 63\n"
     "if f[i] then\nfor j = i * i to 3999 step i\nf[j] = 0\nnext\nend if\nnext\nnext\n"
     "for i = 2 to 3999\nn = n + f[i]\nnext\nprint str$(n)\nend sub\n",
     "f = {}\nn = 0\nfor r = 1, 600 do\nfor i = 0, 3999 do f[i] = 1 end\nfor i = 2, 63 do\n"
     "if f[i] ~= 0 then for j = i * i, 3999, i do f[j] = 0 end end end end\n"
     "for i = 2, 3999 do n = n + f[i] end\nprint(n)\n"},
    {"mid$ instr len",
     "dim i, n, t$\nsub main\nt$ = \"the quick brown fox jumps over the lazy dog\"\nfor i = 1 to 1000000\n"
     "n = n + instr(t$, mid$(t$, 1 + i mod 40, 3)) + len(t$)\nnext\nprint str$(n)\nend sub\n",
     "n = 0\nt = \"the quick brown fox jumps over the lazy dog\"\nfor i = 1, 1000000 do\n"
     "n = n + string.find(t, string.sub(t, 1 + i % 40, 3 + i % 40), 1, true) + #t end\nprint(n)\n"},
};

std::string Dir, Self;

benchx::Display X;   // the real program; its name is empty without Xvfb

// The printed result with its blanks taken out (str$ puts one before a
// positive number).
std::string Squeezed(std::string s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\r') out += c;
    return out;
}

// The engine's host: compiles and runs one file, printing what it prints.
int RunHost(const char* path)
{
    plat::HeadlessUse();
    testhost::Start();
    MacroCompile(2);
    MacroContext ctx{};
    if (toicmain(path, "main", &ctx) && ctx.Pc) {
        MacroExec(1, &ctx);
        while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
        MacroExec(2, &ctx);
    }
    MacroExec(4, &ctx);
    const std::string& output = testhost::Host().output;
    std::fwrite(output.data(), 1, output.size(), stdout);
    return output.empty() || output.find('[') != std::string::npos ? 1 : 0;
}

// One run of each side with its output kept: both must print the same.
bool SameResult(const Loop& loop, const std::string& mac, const std::string& lua)
{
    std::string a = Dir + "/a.txt", b = Dir + "/b.txt";
    if (benchtext::RunProcess({Self, "--run", mac}, a.c_str()).wall < 0) {
        std::printf("%s: the macro failed: %s\n", loop.name, ReadAll(a).c_str());
        return false;
    }
    if (benchtext::RunProcess({"lua5.4", lua}, b.c_str()).wall < 0) {
        std::printf("%s: lua5.4 failed\n", loop.name);
        return false;
    }
    std::string want = loop.macroResult ? loop.macroResult : Squeezed(ReadAll(b));
    if (Squeezed(ReadAll(a)) != want) {
        std::printf("%s: the macro printed %s, Lua %s\n", loop.name, ReadAll(a).c_str(), ReadAll(b).c_str());
        return false;
    }
    return true;
}

// The loop in the real program beside the host, in turn with it: started
// with -M and ending the editor, and sent to the running editor.  Each
// writes its answer to a file, which must be the host's.
void RunInEditor(const char* name, const std::string& want, const std::string& macro, const std::string& mac, int n)
{
    if (X.name.empty()) return;
    const std::string result = X.dir + "/result.txt";
    const std::string ends = X.dir + "/m" + std::to_string(n) + ".mac", sent = X.dir + "/s" + std::to_string(n) + ".mac";
    std::ofstream(ends, std::ios::binary) << benchx::WritingResult(macro, result, true);
    std::ofstream(sent, std::ios::binary) << benchx::WritingResult(macro, result, false);
    auto host = [&] { return benchtext::ProcessSeconds({Self, "--run", mac}); };
    auto answered = [&](double seconds) {
        if (seconds < 0 || Squeezed(ReadAll(result)) == want) return seconds;
        std::printf("%s: the editor wrote %s\n", name, ReadAll(result).c_str());
        return -1.0;
    };
    benchtext::Paired m = benchtext::RunPaired(7, [&] { unlink(result.c_str()); return answered(X.RunToEnd(ends)); }, host);
    benchtext::Paired v = benchtext::RunPaired(7, [&] { return answered(X.SendAndWait(sent, result)); }, host);
    std::printf("%-22s vjw -M %9.3f %8.2f   vjwsend %9.3f %8.2f  (each over the engine on the host)\n", "", m.ours,
                m.ratio, v.ours, v.ratio);
    std::fflush(stdout);
    benchtext::TableTimes("macro X", std::string(name) + " loop, vjw -M / engine", m.ours, m.theirs, m.ratio, 1.15);
    benchtext::TableTimes("macro X", std::string(name) + " loop, vjwsend / engine", v.ours, v.theirs, v.ratio, 1.15);
}

// The start of a run: an empty macro on the host against Lua's empty
// program, and `vjw -M` of an empty macro that ends the editor (against the
// 72 ms it took before the layer loaded its printer driver on first use and
// its poll was made cheap).
void StartRows()
{
    const std::string mac = Dir + "/empty.mac", lua = Dir + "/empty.lua";
    std::ofstream(mac, std::ios::binary) << "sub main\nprint \"0\"\nend sub\n";
    std::ofstream(lua, std::ios::binary) << "print(0)\n";
    benchtext::Paired p = benchtext::RunPaired(
        21, [&] { return benchtext::ProcessSeconds({Self, "--run", mac}); },
        [&] { return benchtext::ProcessSeconds({"lua5.4", lua}); });
    std::printf("%-22s %10.4f %10.4f %8.2f\n", "empty macro", p.ours, p.theirs, p.ratio);
    benchtext::TableTimes("macro", "empty macro, engine / Lua 5.4", p.ours, p.theirs, p.ratio, 2.0);
    if (X.name.empty()) return;
    const std::string ends = X.dir + "/empty.mac";
    std::ofstream(ends, std::ios::binary) << "sub main\n@FileVJEnd\nend sub\n";
    const double before = 0.072;
    const double seconds = benchtext::MedianSeconds(7, [&] { return X.RunToEnd(ends); });
    std::printf("%-22s vjw -M %9.4f, %.2f of the 72 ms before\n", "", seconds, seconds / before);
    std::fflush(stdout);
    benchtext::TableTimes("macro X", "empty macro, vjw -M ending / 72 ms before", seconds, before, seconds / before, 0.5);
}

// The macro's process and Lua's in turn, seven times each after a warm-up.
void Run(const Loop& loop, int n)
{
    std::string mac = Dir + "/l" + std::to_string(n) + ".mac", lua = Dir + "/l" + std::to_string(n) + ".lua";
    std::ofstream(mac, std::ios::binary) << loop.macro;
    std::ofstream(lua, std::ios::binary) << loop.lua;
    benchtext::Paired p;
    if (SameResult(loop, mac, lua)) {
        p = benchtext::RunPaired(
            7, [&] { return benchtext::ProcessSeconds({Self, "--run", mac}); },
            [&] { return benchtext::ProcessSeconds({"lua5.4", lua}); });
    }
    std::printf("%-22s %10.3f %10.3f %8.2f\n", loop.name, p.ours, p.theirs, p.ratio);
    std::fflush(stdout);
    benchtext::TableTimes("macro", std::string(loop.name) + " loop, engine / Lua 5.4", p.ours, p.theirs, p.ratio, 1.5);
    if (p.ours > 0) RunInEditor(loop.name, loop.macroResult ? loop.macroResult : Squeezed(ReadAll(Dir + "/b.txt")),
                                loop.macro, mac, n);
}

}  // namespace

// Writes each loop's two files into dir (n.mac and n.lua), for a profiler.
int WriteLoops(const std::string& dir)
{
    int i = 0;
    for (const Loop& loop : Loops) {
        std::ofstream(dir + "/" + std::to_string(i) + ".mac", std::ios::binary) << loop.macro;
        std::ofstream(dir + "/" + std::to_string(i) + ".lua", std::ios::binary) << loop.lua;
        std::printf("%d %s\n", i++, loop.name);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0) return RunHost(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return WriteLoops(argv[2]);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    Self = self;
    char tmpl[] = "/tmp/vjmacrobenchXXXXXX";
    Dir = mkdtemp(tmpl);
    const char* only = argc == 2 ? argv[1] : nullptr;
    std::string bin = Self.substr(0, Self.rfind('/'));
    if (!X.Start(bin) || !X.StartEditor({})) {
        std::printf("no real program on X (Xvfb missing or vjw did not answer): the host alone\n");
        X.name.clear();
    }
    std::printf("whole processes, medians of seven runs in turn\n%-22s %10s %10s %8s\n", "loop", "engine s", "lua5.4 s",
                "ratio");
    if (!only) StartRows();
    int i = 0;
    for (const Loop& loop : Loops) {
        if (!only || std::strstr(loop.name, only)) Run(loop, i);
        i++;
    }
    X.Stop();
    std::string cmd = "rm -rf '" + Dir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
