// The layer-shell protocol's generated client header, for C++: one of its
// requests names a parameter `namespace`, a C++ keyword.
#pragma once
#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
