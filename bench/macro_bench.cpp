// The macro engine's interpreter against Lua 5.4 on the same integer and
// string loops: each macro is compiled and run from its procedure main to
// the end in one process, and lua5.4 runs the same loop as its own
// process (its start-up is a few milliseconds of a run of tenths of a
// second).  Prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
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
std::map<std::string, double> Ours, Theirs;

double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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

void Run(benchmark::State& state, const Loop& loop)
{
    std::string mac = Dir + "/" + loop.name + ".mac", lua = Dir + "/" + loop.name + ".lua";
    std::ofstream(mac, std::ios::binary) << loop.macro;
    std::ofstream(lua, std::ios::binary) << loop.lua;
    double best = -1;
    std::string output;
    for (auto _ : state) {
        double s = RunMacro(mac, &output);
        if (best < 0 || s < best) best = s;
    }
    // A loop that ran to its end prints its result, and nothing else.
    if (output.empty() || output.find('[') != std::string::npos) state.SkipWithError(("the macro failed: " + output).c_str());
    Ours[loop.name] = best;
    double theirs = -1;
    for (int i = 0; i < 3; i++) {
        benchtext::ProcessRun r = benchtext::RunProcess({"lua5.4", lua});
        if (r.wall > 0 && (theirs < 0 || r.wall < theirs)) theirs = r.wall;
    }
    Theirs[loop.name] = theirs;
}

}  // namespace

int main(int argc, char** argv)
{
    char tmpl[] = "/tmp/vjmacrobenchXXXXXX";
    Dir = mkdtemp(tmpl);
    plat::HeadlessUse();
    for (const Loop& loop : Loops)
        benchmark::RegisterBenchmark((std::string("macro/") + loop.name).c_str(),
                                     [&loop](benchmark::State& s) { Run(s, loop); })
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-10s %10s %10s %8s\n", "loop", "ours s", "lua5.4 s", "ratio");
    for (auto& [name, ours] : Ours) {
        double t = Theirs[name];
        std::printf("%-10s %10.3f %10.3f %8.2f\n", name.c_str(), ours, t, t > 0 ? ours / t : -1.0);
    }
    return 0;
}
