// The macro engine's interpreter against Lua 5.4 on the same integer and
// string loops: each macro is compiled and run from its procedure main to
// the end in one process, and lua5.4 runs the same loop as its own
// process (its start-up is a few milliseconds of a run of tenths of a
// second).  Prints the medians and their ratios.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchtext.h"
#include "tests/macroengine/testhost.h"

namespace {

struct Loop {
    const char* name;
    const char* macro;
    const char* lua;
};

// The same work on both sides: an integer sum of remainders, and strings
// made from numbers and measured.  The macro's variables are dim'd at the
// top, so Lua's are globals too.
const Loop Loops[] = {
    {"integer", "dim i, s\nsub main\ns = 0\nfor i = 1 to 3000000\ns = s + i mod 7\nnext\nprint str$(s)\nend sub\n",
     "s = 0\nfor i = 1, 3000000 do s = s + i % 7 end\nprint(s)\n"},
    {"string",
     "dim i, n, a$\nsub main\nn = 0\nfor i = 1 to 300000\na$ = \"abc\" + str$(i mod 100)\nn = n + len(a$)\nnext\n"
     "print str$(n)\nend sub\n",
     "n = 0\nfor i = 1, 300000 do a = \"abc\" .. tostring(i % 100); n = n + #a end\nprint(n)\n"},
};

std::string Dir;
using benchtext::Now;

double RunMacro(const std::string& path, std::string* output)
{
    testhost::Start();
    MacroCompile(2);
    MacroContext ctx{};
    double t0 = Now();
    if (toicmain(path.c_str(), "main", &ctx) && ctx.Pc) {
        MacroExec(1, &ctx);
        while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
        MacroExec(2, &ctx);
    }
    double seconds = Now() - t0;
    MacroExec(4, &ctx);
    *output = testhost::Host().output;
    return seconds;
}

// The macro and Lua in turn, five times each after a warm-up.
void Run(const Loop& loop)
{
    std::string mac = Dir + "/" + loop.name + ".mac", lua = Dir + "/" + loop.name + ".lua";
    std::ofstream(mac, std::ios::binary) << loop.macro;
    std::ofstream(lua, std::ios::binary) << loop.lua;
    std::string output;
    benchtext::Paired p = benchtext::RunPaired(
        5,
        [&] {
            double s = RunMacro(mac, &output);
            // A loop that ran to its end prints its result, and nothing else.
            return output.empty() || output.find('[') != std::string::npos ? -1.0 : s;
        },
        [&] { return benchtext::ProcessSeconds({"lua5.4", lua}); });
    if (p.ratio < 0) std::printf("%s: a run failed: %s\n", loop.name, output.c_str());
    std::printf("%-10s %10.3f %10.3f %8.2f\n", loop.name, p.ours, p.theirs, p.ratio);
    benchtext::TableTimes("macro", std::string(loop.name) + " loop, engine / Lua 5.4", p.ours, p.theirs, p.ratio, 1.5);
}

}  // namespace

int main()
{
    char tmpl[] = "/tmp/vjmacrobenchXXXXXX";
    Dir = mkdtemp(tmpl);
    plat::HeadlessUse();
    std::printf("medians of five runs in turn\n%-10s %10s %10s %8s\n", "loop", "ours s", "lua5.4 s", "ratio");
    for (const Loop& loop : Loops) Run(loop);
    std::string cmd = "rm -rf '" + Dir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
