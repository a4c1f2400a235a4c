// Sound output on Windows.
// Implements: the resource played by PlaySound (SND_RESOURCE | SND_SYNC) on
// a helper thread the caller waits for, so the sound stays synchronous while a
// device that never finishes cannot hold the clock for ever.
// Lacks: ending a hung PlaySound (the system's own stop hangs with it): the
// thread is left to itself and ends when the system lets it.
#include "platform/windows/windows_sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/windows/windows_wide.h"

namespace platform::windows {

// What the caller and a thread it may leave behind share.
struct ThreadSound::Job {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

bool ThreadSound::playBlocking(std::string_view name, const core::Wave&) {
    const std::wstring wide = widen(name);
    return PlaySoundW(wide.c_str(), GetModuleHandleW(nullptr), SND_RESOURCE | SND_SYNC);
}

bool ThreadSound::stuck() {
    if (!last_) return false;
    std::lock_guard<std::mutex> lock(last_->m);
    return !last_->done;
}

core::SoundOutput::Apart ThreadSound::runApart(std::function<void()> job, std::chrono::milliseconds limit) {
    auto j = std::make_shared<Job>();
    std::thread helper;
    try {
        helper = std::thread([j, job = std::move(job)] {
            job();
            std::lock_guard<std::mutex> lock(j->m);
            j->done = true;
            j->cv.notify_all();
        });
    } catch (const std::system_error&) {
        return Apart::NotStarted;
    }
    last_ = j;
    std::unique_lock<std::mutex> lock(j->m);
    const bool ended = j->cv.wait_for(lock, limit, [&] { return j->done; });
    lock.unlock();
    if (!ended) {
        helper.detach();
        return Apart::GivenUp;
    }
    helper.join();
    return Apart::Ended;
}

}  // namespace platform::windows
