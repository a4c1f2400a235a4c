#include "platform/win32/system/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/resources.h"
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

// How long the caller waits at most: the sound's length (nothing when it
// does not parse: then the system plays at most its short default) and 2 s.
std::chrono::milliseconds bound(std::string_view name) {
    std::optional<core::Wave> w = core::parseWave(core::findResource("WAVE", name));
    return std::chrono::milliseconds(static_cast<long long>((w ? w->seconds() : 0.0) * 1000) + 2000);
}
}  // namespace

void playResource(std::string_view name) {
    auto p = std::make_shared<Playback>();
    p->name = widen(name);
    // The resource of the program's own module, played synchronously, on a
    // helper so that a device that never finishes cannot hold the clock
    // forever; the caller waits for it, so the sound is still synchronous.
    std::thread player([p] {
        PlaySoundW(p->name.c_str(), GetModuleHandleW(nullptr), SND_RESOURCE | SND_SYNC);
        std::lock_guard<std::mutex> lock(p->m);
        p->done = true;
        p->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(p->m);
    if (p->cv.wait_for(lock, bound(name), [&] { return p->done; })) {
        lock.unlock();
        player.join();
        return;
    }
    lock.unlock();
    PlaySoundW(nullptr, nullptr, 0);  // stops the stuck sound; the helper ends on its own
    player.detach();
}

}  // namespace platform::win32
