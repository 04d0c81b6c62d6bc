// Loading and saving generated Japanese text of 1, 16 and 64 MB in each of
// the three codes, beside the C library's iconv converting the same bytes
// between the same codes.  Prints, at the end, our time over iconv's.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/wjis.h"
#include "common/wstr.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"

namespace {

constexpr uint32_t SEED = 20261221;
const int SIZES_MB[] = {1, 16, 64};
const int CODES[] = {KANJI_SJIS, KANJI_EUC, KANJI_JIS};
const char* CodeName(int code) { return code == KANJI_SJIS ? "sjis" : code == KANJI_EUC ? "euc" : "jis"; }
const char* IconvName(int code) {
    return code == KANJI_SJIS ? "CP932" : code == KANJI_EUC ? "EUC-JP" : "ISO-2022-JP-3";
}

// Internal Shift-JIS text: kanji of JIS level 1, hiragana, katakana,
// punctuation, half-width kana (not for JIS, which has none) and ASCII, in
// lines of 0 to 200 characters with CR LF.
std::string Generate(size_t size, bool halfKana) {
    std::mt19937 rng(SEED);
    std::string s;
    s.reserve(size + 512);
    auto put = [&](uint8_t h, uint8_t l) {
        uint16_t c = JisToSjis(h, l);
        s += char(c >> 8);
        s += char(c);
    };
    while (s.size() < size) {
        int len = int(rng() % 201);
        for (int i = 0; i < len; ++i) {
            uint32_t r = rng();
            switch (r % 10) {
            case 0: case 1: case 2: put(uint8_t(0x30 + (r >> 8) % 0x1F), uint8_t(0x21 + (r >> 16) % 94)); break;
            case 3: case 4: put(0x24, uint8_t(0x21 + (r >> 8) % 0x53)); break;
            case 5: put(0x25, uint8_t(0x21 + (r >> 8) % 0x56)); break;
            case 6: put(0x21, uint8_t(0x21 + (r >> 8) % 0x0B)); break;
            case 7:
                if (halfKana) { s += char(0xA1 + (r >> 8) % 0x3F); break; }
                [[fallthrough]];
            default: s += char(0x20 + (r >> 8) % 0x5F); break;
            }
        }
        s += "\r\n";
    }
    return s;
}

std::string Encode(const std::string& text, int code) {
    if (code == KANJI_SJIS) return text;
    std::string out(text.size() * 5 + 8, '\0');
    auto* d = reinterpret_cast<uint8_t*>(out.data());
    auto* src = reinterpret_cast<const uint8_t*>(text.data());
    int n = code == KANJI_EUC ? SjisToEucText(d, src, int(text.size())) : SjisToJisText(d, src, int(text.size()));
    out.resize(size_t(n));
    return out;
}

struct Sample {
    std::string internal;  // the text as the editor holds it
    std::string file;      // the same text in the file's code
};
std::map<std::pair<int, int>, Sample> Samples;

const Sample& GetSample(int code, int mb) {
    auto key = std::make_pair(code, mb);
    auto it = Samples.find(key);
    if (it != Samples.end()) return it->second;
    Sample s;
    s.internal = Generate(size_t(mb) << 20, code != KANJI_JIS);
    s.file = Encode(s.internal, code);
    return Samples[key] = std::move(s);
}

// Load: the reader, the conversion by code, the line ends, and the lines
// appended to a store of 8 KB blocks.
void Load(benchmark::State& state, int code, int mb) {
    const Sample& s = GetSample(code, mb);
    AllocReadBuffers();
    std::vector<std::vector<uint8_t>> blocks;
    for (auto _ : state) {
        blocks.clear();
        ResetLineReader();
        SetReaderText(s.file.data(), uint32_t(s.file.size()), false);
        uint8_t jis = JIS_ROMAN;
        char* out;
        GetLoaderLineBuffers(&out, nullptr);
        std::vector<uint8_t>* block = nullptr;
        for (;;) {
            int used;
            int n = ReadConvertedPiece(READ_SOURCE_TEXT, code, &jis, false, &used);
            if (n == 0) break;
            int len = n;
            int end = TakeLineEnd(reinterpret_cast<uint8_t*>(out), &len);
            if (!block || block->size() + size_t(len) + 6 > 8064) {
                blocks.emplace_back();
                block = &blocks.back();
                block->reserve(8192);
            }
            uint8_t head[6] = {uint8_t(end), 0, uint8_t(len), uint8_t(len >> 8), 1, 0};
            block->insert(block->end(), head, head + 6);
            block->insert(block->end(), out, out + len);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.file.size()));
}

// Save: every line converted into the output buffer and written to a
// temporary file in 32 KB pieces, flushed to disk at the end.
void Save(benchmark::State& state, int code, int mb) {
    const Sample& s = GetSample(code, mb);
    char path[] = "/tmp/vjbenchXXXXXX";
    int fd = mkstemp(path);
    std::vector<uint8_t> buf(65408), conv(65408);
    for (auto _ : state) {
        if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) state.SkipWithError("truncate");
        size_t pos = 0, waiting = 0;
        const auto* t = reinterpret_cast<const uint8_t*>(s.internal.data());
        while (pos < s.internal.size()) {
            const void* nl = std::memchr(t + pos, '\n', s.internal.size() - pos);
            size_t end = nl ? size_t(static_cast<const uint8_t*>(nl) - t) - 1 : s.internal.size();
            int len = int(end - pos);
            uint8_t* o = buf.data() + waiting;
            int m;
            if (code == KANJI_EUC) {
                m = SjisToEucText(o, t + pos, len);
            } else if (code == KANJI_JIS) {
                m = SjisToJisText(o, t + pos, len);
            } else {
                std::memcpy(o, t + pos, size_t(len));
                m = RemoveEscapes(o, len);
            }
            waiting += size_t(m);
            buf[waiting++] = '\r';
            buf[waiting++] = '\n';
            pos = end + 2;
            if (waiting > 32768) {
                if (write(fd, buf.data(), 32768) != 32768) state.SkipWithError("write");
                std::memmove(buf.data(), buf.data() + 32768, waiting - 32768);
                waiting -= 32768;
            }
        }
        if (write(fd, buf.data(), waiting) != ssize_t(waiting)) state.SkipWithError("write");
        fsync(fd);
    }
    close(fd);
    unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.internal.size()));
}

void Iconv(benchmark::State& state, const char* to, const char* from, const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open");
        return;
    }
    std::vector<char> out(1 << 16);
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        while (inLeft) {
            char* o = out.data();
            size_t oLeft = out.size();
            size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            if (r == size_t(-1) && errno != E2BIG) {
                state.SkipWithError("iconv: invalid input");
                break;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Collects the times so that the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) {
                std::string name = r.benchmark_name();
                Times[name.substr(0, name.find("/iterations"))] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string Name(const char* what, int code, int mb) {
    return std::string(what) + "/" + CodeName(code) + "/" + std::to_string(mb) + "MB";
}

}  // namespace

int main(int argc, char** argv) {
    for (int mb : SIZES_MB)
        for (int code : CODES) {
            int iters = mb >= 16 ? 3 : 20;
            benchmark::RegisterBenchmark(Name("load", code, mb).c_str(),
                                         [=](benchmark::State& s) { Load(s, code, mb); })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("iconv_load", code, mb).c_str(),
                                         [=](benchmark::State& s) {
                                             Iconv(s, "CP932", IconvName(code), GetSample(code, mb).file);
                                         })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("save", code, mb).c_str(),
                                         [=](benchmark::State& s) { Save(s, code, mb); })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("iconv_save", code, mb).c_str(),
                                         [=](benchmark::State& s) {
                                             Iconv(s, IconvName(code), "CP932", GetSample(code, mb).internal);
                                         })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio of our time to iconv's on the same bytes (<= 1.0 is the aim)\n");
    std::printf("%-6s %6s %8s %8s\n", "code", "size", "load", "save");
    for (int mb : SIZES_MB)
        for (int code : CODES) {
            auto ratio = [&](const char* ours, const char* theirs) {
                auto a = reporter.Times.find(Name(ours, code, mb));
                auto b = reporter.Times.find(Name(theirs, code, mb));
                return a == reporter.Times.end() || b == reporter.Times.end() || b->second == 0
                           ? -1.0
                           : a->second / b->second;
            };
            std::printf("%-6s %4dMB %8.2f %8.2f\n", CodeName(code), mb, ratio("load", "iconv_load"),
                        ratio("save", "iconv_save"));
        }
    benchmark::Shutdown();
    return 0;
}
