// The Ed25519 public key (PEM text) trusted for product updates; empty when none is configured.
#pragma once
#include <string_view>

namespace voran {
std::string_view compiled_public_key();
}  // namespace voran
