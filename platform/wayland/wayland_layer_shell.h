// The layer shell's generated client code, made usable from C++: the
// protocol names a request's argument `namespace`, a C++ keyword.
#pragma once
#include "platform/wayland/wayland_client.h"

#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
