# make run   build and show the clock (a virtual display when there is none)
# make test  build and run every test
# make deb   build the Debian package build/velmora_<version>_amd64.deb
BUILD := build
JOBS := $(shell nproc)
# The build's own progress, not make's directory changes.
MAKEFLAGS += --no-print-directory

BUILD_PKGS := g++ cmake make pkg-config libx11-dev libxext-dev libxft-dev libfontconfig1-dev \
  libxrandr-dev libxrender-dev libasound2-dev libjpeg62-turbo-dev fonts-liberation fonts-dejavu-core python3
# The native Wayland backend: libwayland-client, wayland-scanner and the protocols it generates code from;
# libxkbcommon for its keys, FreeType's headers for its menu's text.
BUILD_PKGS += libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libfreetype-dev
RUN_PKGS := xvfb xauth x11-utils imagemagick
TEST_PKGS := $(RUN_PKGS) googletest libgtest-dev libbenchmark-dev xdotool x11-apps x11-xserver-utils \
  openbox faketime alsa-utils locales clang libclang-rt-14-dev sudo util-linux libjpeg-turbo-progs \
  python3 sox fonts-urw-base35 i3-wm gettext
# The icon's checks: the scalable icon parsed and rendered.
TEST_PKGS += libxml2-utils librsvg2-bin
# A CJK font for the Japanese, Chinese and Korean menus (Liberation Sans has none): one
# 7 MB file for all three, where the Noto CJK fonts take 57 MB.
TEST_PKGS += fonts-wqy-zenhei
# The X server's core fonts with Cyrillic (ISO 10646 misc-fixed), for text when the font stack cannot be loaded.
TEST_PKGS += xfonts-base
# Packaging: what dpkg-buildpackage needs beyond the build, and the package's checks.
DEB_PKGS := debhelper dpkg-dev libjpeg-dev
TEST_PKGS += $(DEB_PKGS) lintian desktop-file-utils appstream man-db
# The check that the seam and core compile beside the Windows headers.
TEST_PKGS += g++-mingw-w64-x86-64-posix
# Wayland desktops, headless (tests/support/wayland.sh) and the test client that drives them
TEST_PKGS += sway grim kwin-wayland xwayland dbus python3-dbus libwayland-dev libwayland-bin \
  libxkbcommon-dev wayland-protocols plasma-wayland-protocols
# an ordinary window over the clock (weston-terminal), for the layers' order
TEST_PKGS += weston

.PHONY: all run test sanitize deps-build deps-test build bench deb clean windows windows-dist test-windows

all: build

deps-build:
	@tools/ensure-packages $(BUILD_PKGS)

deps-test: deps-build
	@tools/ensure-packages $(TEST_PKGS)
	@tools/ensure-locales

build: deps-build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target velmora

run: build
	@tools/ensure-packages $(RUN_PKGS)
	@tools/run-clock $(BUILD)/velmora $(BUILD)/screenshot.png

test: deps-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) sanitize
	@$(MAKE) test-windows

# The in-process tests again, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED := core_tests posix_tests framework_tests controls_tests app_tests posix_app_tests
sanitize: deps-test
	@echo "== in-process tests under AddressSanitizer and UndefinedBehaviorSanitizer"
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DVELMORA_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS) --target $(SANITIZED)
	@cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS) -L '^(core|posix|framework|controls|app|posix_app)$$'

# make windows       build-windows/Velmora.exe, cross-built with mingw-w64
# make windows-dist  its installer and portable zip in build-windows/dist/
# make test-windows  it and its tests under Wine (part of make test)
WIN_BUILD := build-windows
# g++: the build machine's own compiler, for the form descriptions' converter (resources/form_convert.cpp).
WIN_PKGS := cmake make g++ g++-mingw-w64-x86-64 wine wine64 fonts-wine googletest
# The downloads: the installer (NSIS) and the portable zip, built with the program.
WIN_PKGS += nsis zip
WIN_TEST_PKGS := xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick openbox gcc libx11-dev libxext-dev \
  alsa-utils locales util-linux
# The zip's contents listed, and unpacked as a user would.
WIN_TEST_PKGS += unzip

windows:
	@tools/ensure-packages $(WIN_PKGS)
	@cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target velmora

windows-dist: windows
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target dist

test-windows: windows
	@echo "== the Windows program and the in-process tests under Wine"
	@tools/ensure-packages $(WIN_TEST_PKGS)
	@tools/ensure-locales
	@cmake --build $(WIN_BUILD) -j $(JOBS)
	@cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps-test
	@tools/ensure-packages valgrind linux-perf libxtst-dev wmclock
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target velmora benchmarks
	@bench/run-all $(BUILD)

deb: deps-build
	@tools/ensure-packages $(DEB_PKGS)
	@tools/build-deb $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(WIN_BUILD)
