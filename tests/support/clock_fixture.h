// Starts the whole clock on the headless window system, in a temporary
// folder that plays the executable's folder.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "framework/exception.h"
#include "platform/headless/headless_platform.h"

namespace test {

namespace fs = std::filesystem;

// Runs the whole application in-process on a headless platform, with small helpers to read and
// write files. SetUp() gives each test a known screen, time and fresh folder, start() builds and
// runs the application, and TearDown() undoes both. A missing file reads as empty text.
inline std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

class ClockTest : public ::testing::Test {
protected:
    platform::headless::HeadlessPlatform& sys = platform::headless::instance();
    std::unique_ptr<vcl::TApplication> app;
    fs::path dir;

    void SetUp() override {
        sys.reset();
        sys.frame = {0, 0};
        sys.screenInfo = {{1024, 768}, 24, {{{0, 0, 1024, 768}}}};
        sys.format = {};
        sys.setTime(2026, 12, 22, 13, 59, 58);
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/velmora-test-XXXXXX";
        dir = mkdtemp(tmpl);
        sys.exePath = (dir / "velmora").string();
        vcl::laugh = false;
    }
    void TearDown() override {
        app.reset();
        vcl::Form1 = nullptr;
        vcl::Form2 = nullptr;
        std::error_code ec;
        // Gives the owner's rights back first, as a folder left read-only could not be emptied;
        // errors are ignored.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    fs::path ini() const { return dir / "Zamtrel.ini"; }

    // Run() returns to the test, which then moves time and input through sys.
    void start() {
        app = std::make_unique<vcl::TApplication>();
        app->Initialize();
        app->Title = "Velmora";
        app->CreateForm(vcl::Form1);
        app->CreateForm(vcl::Form2);
        app->Run();
    }
    // Valid only after start() has created the window.
    platform::headless::HeadlessWindow& clock() { return *sys.find("Form1"); }
    core::Point labelCentre() { return {58 + 10, 134 + 6}; }
    core::Point watchPoint() { return {80, 60}; }  // on the dial, away from the readout
};

}  // namespace test
