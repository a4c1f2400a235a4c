// Sound output on POSIX systems, through ALSA (libasound).
// Implements: synchronous playback of 8-bit and 16-bit PCM waves on the
// "default" PCM, any channel count and rate the plug layer converts; the
// call lasts as long as the sound also on sinks that do not pace (file,
// null); silence, and no message, without a usable device.
// Every sound plays in a child process of its own (bounded_wait.h), which
// loads libasound, plays, drains and exits: the caller never maps the library,
// and whatever it does in a sound system that hangs (blocks for ever, or
// parses a configuration that never ends while its memory grows) holds the
// caller for the sound's length and a second; then the child is killed.
// Lacks: choosing a device (it is always "default").
#include "platform/posix/posix_sound.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <chrono>

#include "platform/posix/posix_bounded_child.h"
#include "platform/posix/loaded_symbol.h"

namespace platform::posix {

namespace {

// The few entry points used, resolved from libasound when first needed.
struct Alsa {
    decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_nonblock) nonblock = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_wait) wait = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_drain) drain = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    bool loaded = false;
};

const Alsa& alsa() {
    static const Alsa a = [] {
        Alsa r;
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        r.loaded = lib && resolve(lib, "snd_lib_error_set_handler", r.setErrorHandler) &&
                   resolve(lib, "snd_pcm_open", r.open) && resolve(lib, "snd_pcm_nonblock", r.nonblock) &&
                   resolve(lib, "snd_pcm_set_params", r.setParams) && resolve(lib, "snd_pcm_writei", r.writei) &&
                   resolve(lib, "snd_pcm_wait", r.wait) && resolve(lib, "snd_pcm_recover", r.recover) &&
                   resolve(lib, "snd_pcm_drain", r.drain) && resolve(lib, "snd_pcm_close", r.close);
        return r;
    }();
    return a;
}

constexpr unsigned kLatencyUs = 300000;  // short enough to end close to the sound's end

// A sound that cannot be played passes silently; libasound would print to stderr.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static const bool installed = alsa().setErrorHandler(ignoreAlsaError) == 0;
    (void)installed;
}

bool playable(const core::Wave& w) {
    return w.frames() > 0 && w.sampleRate > 0 && w.channels > 0 &&
           (w.bitsPerSample == 8 || w.bitsPerSample == 16);
}

// Opened without blocking so that a device held by another program fails at
// once instead of holding the clock; the writes then block as usual.
snd_pcm_t* openDefault(const core::Wave& w) {
    snd_pcm_t* pcm = nullptr;
    if (alsa().open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    snd_pcm_format_t format = w.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (alsa().nonblock(pcm, 0) < 0 ||
        alsa().setParams(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(w.channels),
                           unsigned(w.sampleRate), 1, kLatencyUs) < 0) {
        alsa().close(pcm);
        return nullptr;
    }
    return pcm;
}

void writeAll(snd_pcm_t* pcm, const core::Wave& w) {
    const std::uint8_t* at = w.samples.data();
    snd_pcm_uframes_t left = w.frames();
    while (left > 0) {
        snd_pcm_sframes_t n = alsa().writei(pcm, at, left);
        if (n == -EAGAIN) { alsa().wait(pcm, 100); continue; }
        if (n < 0 && alsa().recover(pcm, int(n), 1) < 0) return;  // underrun or suspend: go on
        if (n <= 0) continue;
        at += std::size_t(n) * std::size_t(w.blockAlign);
        left -= snd_pcm_uframes_t(n);
    }
}

timespec after(timespec t, double seconds) {
    long long ns = t.tv_nsec + static_cast<long long>(seconds * 1e9);
    t.tv_sec += time_t(ns / 1000000000);
    t.tv_nsec = long(ns % 1000000000);
    return t;
}

// A sink that swallows the samples at once must not shorten the sound.
void waitUntil(const timespec& end) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

// Open, write, drain, close: each may block for ever on a sound server that hangs.
void playBlocking(const core::Wave& w) {
    silenceAlsa();
    snd_pcm_t* pcm = openDefault(w);
    if (!pcm) return;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    writeAll(pcm, w);
    alsa().drain(pcm);
    alsa().close(pcm);
    waitUntil(after(start, w.seconds()));
}

// The time a sound may hold its caller beyond its own length.
constexpr std::chrono::milliseconds kGrace{1000};

}  // namespace

void playWave(const core::Wave& w, int watchFd) {
    if (!playable(w)) return;
    // The child plays from its copy of the caller's memory: no copy of the
    // samples is needed. It is forked on the event loop's thread; the only
    // other thread the clock may have then is the font stack's loader, and
    // a child forked while that one is inside dlopen may find the loader's
    // lists half written: such a laugh may stay silent or hang, and ends at
    // its bound like any stuck sound (glibc gives the child fresh loader and
    // malloc locks, so it does not wait for the other thread's).
    static BoundedChild child;
    const auto length = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(w.seconds()));
    child.run([&w] { if (alsa().loaded) playBlocking(w); }, length + kGrace, watchFd);
}

}  // namespace platform::posix
