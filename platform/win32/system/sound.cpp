#include "platform/win32/system/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/system/resources.h"
#include "core/wave.h"
#include "platform/win32/system/wide.h"

namespace platform::win32 {

namespace {
struct Playback {
    std::wstring name;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

// The sound's length (nothing when it does not parse: then the system plays
// at most its short default).
std::chrono::milliseconds length(std::string_view name) {
    std::optional<core::Wave> w = core::parseWave(findResource("WAVE", name));
    return std::chrono::milliseconds(static_cast<long long>((w ? w->seconds() : 0.0) * 1000));
}
}  // namespace

void playResource(std::string_view name) {
    // The last sound's helper: one that is still stuck in the system gets no
    // second sound piled behind it, which would only wait for the same device.
    static std::shared_ptr<Playback> last;
    if (last) {
        std::lock_guard<std::mutex> lock(last->m);
        if (!last->done) return;
    }
    auto p = std::make_shared<Playback>();
    p->name = widen(name);
    last = p;
    const std::chrono::milliseconds playing = length(name);
    // The resource of the program's own module, played synchronously, on a
    // helper so that a device that never finishes cannot hold the clock
    // forever; the caller waits for it, so the sound is still synchronous.
    std::thread player([p, playing] {
        auto start = std::chrono::steady_clock::now();
        // A device that swallows the samples at once must not shorten the
        // sound (as on Linux); one that cannot play it holds nothing.
        if (PlaySoundW(p->name.c_str(), GetModuleHandleW(nullptr), SND_RESOURCE | SND_SYNC))
            std::this_thread::sleep_until(start + playing);
        std::lock_guard<std::mutex> lock(p->m);
        p->done = true;
        p->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(p->m);
    // At most the sound's length and 2 s; then the helper is left to end
    // by itself. Not stopped: the system's stop waits for the hung device too.
    bool ended = p->cv.wait_for(lock, playing + std::chrono::seconds(2), [&] { return p->done; });
    lock.unlock();
    if (ended)
        player.join();
    else
        player.detach();
}

}  // namespace platform::win32
