# make run   build and show the clock (a virtual display when there is none)
# make test  build and run every test
# make deb   build the Debian package build/velmora_<version>_amd64.deb
BUILD := build
JOBS := $(shell nproc)

BUILD_PKGS := g++ cmake make pkg-config libx11-dev libxext-dev libxft-dev libfontconfig1-dev \
  libxrandr-dev libasound2-dev libjpeg62-turbo-dev fonts-liberation fonts-dejavu-core
RUN_PKGS := xvfb xauth x11-utils imagemagick
TEST_PKGS := $(RUN_PKGS) googletest libgtest-dev libbenchmark-dev xdotool x11-apps x11-xserver-utils \
  openbox faketime alsa-utils locales clang libclang-rt-14-dev sudo util-linux libjpeg-turbo-progs
# Packaging: what dpkg-buildpackage needs beyond the build, and the package's checks.
DEB_PKGS := debhelper dpkg-dev libjpeg-dev
TEST_PKGS += $(DEB_PKGS) lintian desktop-file-utils appstream man-db python3

.PHONY: all run test deps-build deps-test build bench deb clean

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

bench: deps-test
	@tools/ensure-packages valgrind
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target velmora benchmarks
	@bench/run-all $(BUILD)

deb: deps-build
	@tools/ensure-packages $(DEB_PKGS)
	@tools/build-deb $(BUILD)

clean:
	rm -rf $(BUILD)
