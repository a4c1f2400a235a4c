// Sound output on POSIX systems, through ALSA (libasound).
// Implements: blocking playback of 8-bit and 16-bit PCM waves on the
// "default" PCM, any channel count and rate the plug layer converts;
// silence, and no message, without a usable device. Every sound plays in a
// child process of its own (posix_bounded_child.h), which loads libasound,
// plays, drains and exits: the caller never maps the library, and whatever
// it does in a sound system that hangs (blocks for ever, or parses a
// configuration that never ends while its memory grows) ends with the child
// at the limit core/bounded_sound sets.
// Lacks: choosing a device (it is always "default").
#include "platform/posix/posix_sound.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cerrno>

#include "platform/posix/posix_bounded_child.h"
#include "platform/posix/posix_loaded_symbol.h"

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

}  // namespace

// Open, write, drain, close: each may block for ever on a sound server that hangs.
bool ChildSound::playBlocking(std::string_view, const core::Wave& w) {
    if (!playable(w) || !alsa().loaded) return false;
    silenceAlsa();
    snd_pcm_t* pcm = openDefault(w);
    if (!pcm) return false;
    writeAll(pcm, w);
    alsa().drain(pcm);
    alsa().close(pcm);
    return true;
}

core::SoundOutput::Apart ChildSound::runApart(std::function<void()> job, std::chrono::milliseconds limit) {
    // The child plays from its copy of the caller's memory: no copy of the
    // samples is needed. It is forked on the event loop's thread; the only
    // other thread the clock may have then is the font stack's loader, and
    // a child forked while that one is inside dlopen may find the loader's
    // lists half written: such a laugh may stay silent or hang, and ends at
    // its bound like any stuck sound (glibc gives the child fresh loader and
    // malloc locks, so it does not wait for the other thread's).
    switch (child_.run(job, limit, watchFd_)) {
    case WaitEnd::Done: return Apart::Ended;
    case WaitEnd::Busy: return Apart::NotStarted;
    case WaitEnd::TimedOut:
    case WaitEnd::HungUp: break;
    }
    return Apart::GivenUp;
}

}  // namespace platform::posix
