#include "platform/win32/system/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::win32 {

namespace {
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

// The wave as a RIFF file in memory: its format and its samples, nothing else.
std::vector<std::uint8_t> riffImage(const core::Wave& w) {
    std::vector<std::uint8_t> b;
    std::size_t n = w.samples.size();
    b.reserve(44 + n + 1);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, std::uint32_t(36 + n + (n & 1)));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, unsigned(w.formatTag));
    put16(b, unsigned(w.channels));
    put32(b, std::uint32_t(w.sampleRate));
    put32(b, std::uint32_t(w.sampleRate) * std::uint32_t(w.blockAlign));
    put16(b, unsigned(w.blockAlign));
    put16(b, unsigned(w.bitsPerSample));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, std::uint32_t(n));
    b.insert(b.end(), w.samples.begin(), w.samples.end());
    if (n & 1) b.push_back(0);
    return b;
}

struct Playback {
    std::vector<std::uint8_t> image;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};
}  // namespace

void playWave(const core::Wave& w) {
    if (w.sampleRate <= 0 || w.blockAlign <= 0) return;
    auto p = std::make_shared<Playback>();
    p->image = riffImage(w);
    // Played on a helper so that a device that never finishes cannot hold the
    // clock forever; the caller waits for it, so the sound is synchronous.
    std::thread player([p] {
        PlaySoundW(reinterpret_cast<LPCWSTR>(p->image.data()), nullptr, SND_MEMORY | SND_SYNC);
        std::lock_guard<std::mutex> lock(p->m);
        p->done = true;
        p->cv.notify_all();
    });
    auto bound = std::chrono::milliseconds(static_cast<long long>(w.seconds() * 1000) + 2000);
    std::unique_lock<std::mutex> lock(p->m);
    if (p->cv.wait_for(lock, bound, [&] { return p->done; })) {
        lock.unlock();
        player.join();
        return;
    }
    lock.unlock();
    PlaySoundW(nullptr, nullptr, 0);  // stops the stuck sound; the helper ends on its own
    player.detach();
}

}  // namespace platform::win32
