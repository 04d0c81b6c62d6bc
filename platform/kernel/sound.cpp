// Sounds: PCM WAVE files played on the default ALSA device, synchronously or
// on a thread of their own.  The headless backend plays nothing and keeps
// each request for tests.
#include "win.h"
#include "backend/backend.h"
#include "plat/headless.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Turns a sound name into PCM samples and plays them or, under the headless backend, notes the
// request. sndPlaySound looks the name up in the "sounds" profile section, ReadWave parses the
// file into a Wave, LoadAlsa binds the library, and Play writes the frames and closes the device,
// on the caller's thread or a detached one. soundsLock guards the list of noted requests, which
// HeadlessSounds copies out under the same lock.
std::mutex soundsLock;
std::vector<plat::HeadlessSound> sounds;

struct Wave {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    std::vector<unsigned char> data;
};

// The top byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Reads a PCM WAVE file of 8 or 16 bits; false for anything else.
bool ReadWave(const char* file, Wave* w) {
    HFILE h = _lopen(file, READ);
    if (h == HFILE_ERROR) return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (;;) {
        UINT n = _lread(h, buffer, sizeof buffer);
        if (n == 0 || n == (UINT)HFILE_ERROR) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > (64u << 20)) break;  // no sound is that long
    }
    _lclose(h);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        size_t size = Le32(chunk + 4);
        size_t body = at + 8;
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // sound still plays its beginning.
        if (size > bytes.size() - body) size = bytes.size() - body;
        if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
            if (Le16(chunk + 8) != 1) return false;  // PCM only
            w->channels = Le16(chunk + 10);
            w->rate = Le32(chunk + 12);
            w->bits = Le16(chunk + 22);
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            w->data.assign(bytes.begin() + (long)body, bytes.begin() + (long)(body + size));
        }
        // RIFF pads odd chunks to an even length: a body of 5 bytes is followed by one filler
        // byte, so the next header starts 6 bytes on.
        at = body + size + (size & 1);
    }
    return haveFormat && (w->bits == 8 || w->bits == 16) && w->channels >= 1 && w->channels <= 8 && w->rate > 0;
}

// Takes the place of ALSA's default error handler, which prints to stderr.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// ALSA, loaded when the first sound is played: a run that plays none does
// not load it.  Null when the library or one of its calls is missing.
struct Alsa {
    decltype(&snd_lib_error_set_handler) setErrorHandler;
    decltype(&snd_pcm_open) open;
    decltype(&snd_pcm_set_params) setParams;
    decltype(&snd_pcm_writei) write;
    decltype(&snd_pcm_recover) recover;
    decltype(&snd_pcm_drain) drain;
    decltype(&snd_pcm_close) close;
};

const Alsa* LoadAlsa() {
    static Alsa alsa;
    static bool tried = false, loaded = false;
    // A failed load is remembered too, so later sounds do not search for the library again.
    if (tried) return loaded ? &alsa : nullptr;
    tried = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    auto bind = [&](auto& to, const char* name) {
        to = reinterpret_cast<std::remove_reference_t<decltype(to)>>(dlsym(lib, name));
        return to != nullptr;
    };
    loaded = bind(alsa.setErrorHandler, "snd_lib_error_set_handler") && bind(alsa.open, "snd_pcm_open") &&
             bind(alsa.setParams, "snd_pcm_set_params") && bind(alsa.write, "snd_pcm_writei") &&
             bind(alsa.recover, "snd_pcm_recover") && bind(alsa.drain, "snd_pcm_drain") &&
             bind(alsa.close, "snd_pcm_close");
    return loaded ? &alsa : nullptr;
}

// Takes over pcm and closes it at the end. The wave comes by value because a detached thread may
// outlive the call that started it.
void Play(const Alsa* a, snd_pcm_t* pcm, Wave w) {
    // 16-bit stereo gives 2 * (16 / 8) = 4 bytes a frame; the division below drops a partial frame
    // at the end.
    size_t frameBytes = w.channels * (w.bits / 8);
    snd_pcm_sframes_t frames = (snd_pcm_sframes_t)(w.data.size() / frameBytes);
    const unsigned char* p = w.data.data();
    while (frames > 0) {
        snd_pcm_sframes_t n = a->write(pcm, p, (snd_pcm_uframes_t)frames);
        // A recovered error counts as 0 frames written, so the loop sends the same frames again; a
        // failed recovery ends the playback.
        if (n < 0) n = a->recover(pcm, (int)n, 1) < 0 ? -1 : 0;
        if (n < 0) break;
        p += (size_t)n * frameBytes;
        frames -= n;
    }
    a->drain(pcm);
    a->close(pcm);
}

}  // namespace

namespace plat {

std::vector<HeadlessSound> HeadlessSounds() {
    std::lock_guard<std::mutex> hold(soundsLock);
    return sounds;
}

}  // namespace plat

BOOL sndPlaySound(LPCSTR sound, UINT flags) {
    if (!sound || !*sound) return FALSE;
    char file[256];
    lstrcpyn(file, sound, sizeof file);
    char named[256];
    if (GetProfileString("sounds", sound, "", named, sizeof named) > 0) {
        // What follows a comma in the profile entry is not part of the file name.
        if (char* comma = std::strchr(named, ',')) *comma = 0;
        lstrcpyn(file, named, sizeof file);
    }
    Wave w;
    if (!ReadWave(file, &w)) return FALSE;
    // Tested after ReadWave, so a missing or unsupported file gives FALSE under the headless
    // backend as well.
    if (plat::CurrentBackend() == plat::HeadlessBackend()) {
        std::lock_guard<std::mutex> hold(soundsLock);
        sounds.push_back({file, flags});
        return TRUE;
    }
    const Alsa* a = LoadAlsa();
    if (!a) return FALSE;
    a->setErrorHandler(Quiet);
    snd_pcm_t* pcm = nullptr;
    if (a->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return FALSE;
    snd_pcm_format_t format = w.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // Lets ALSA resample (the 1) and asks for a latency of 500000 microseconds, half a second.
    if (a->setParams(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, w.channels, w.rate, 1, 500000) < 0) {
        a->close(pcm);
        return FALSE;
    }
    if (flags & SND_ASYNC) std::thread(Play, a, pcm, std::move(w)).detach();
    else Play(a, pcm, std::move(w));
    return TRUE;
}
