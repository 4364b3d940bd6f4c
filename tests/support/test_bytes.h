// Bytes as the definition files hold them, written out by hand for the
// expected values of tests, independently of the code's own byte helpers.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// `text` cut or NUL-padded to `width`.
inline std::string nul_padded(std::string text, std::size_t width) {
  text.resize(width, '\0');
  return text;
}

// One byte of value `v` (the low eight bits).
inline std::string byte(int v) { return std::string(1, static_cast<char>(v & 0xFF)); }

// A 16-bit integer, low byte first.
inline std::string int16(int v) { return byte(v) + byte(v >> 8); }

}  // namespace testing_support
