// Byte-level helpers of the definition files (".RD" records, ".SY" and ".PD"
// keyed entries): 16-bit little-endian integers, unsigned bytes, NUL-padded
// text fields and MBF singles. The formats themselves are in
// docs/report-files.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/basic_number.h"

namespace definitions::bytes {

inline int get16(std::string_view b, std::size_t at) {
  if (b.size() < at + 2) return 0;
  auto lo = static_cast<std::uint8_t>(b[at]), hi = static_cast<std::uint8_t>(b[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

inline void put16(std::string& b, std::size_t at, int value) {
  auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>(v >> 8);
}

inline int get8(std::string_view b, std::size_t at) {
  return at < b.size() ? static_cast<std::uint8_t>(b[at]) : 0;
}

inline char get_char(std::string_view b, std::size_t at) { return at < b.size() ? b[at] : '\0'; }

// The text field of `width` bytes at `at`, cut at its first NUL.
inline std::string get_text(std::string_view b, std::size_t at, std::size_t width) {
  if (at >= b.size()) return {};
  std::string_view field = b.substr(at, width);
  return std::string(field.substr(0, field.find('\0')));
}

// `text` cut or NUL-padded to exactly `width` bytes.
inline std::string padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, '\0');
  return out;
}

inline void put_text(std::string& b, std::size_t at, std::string_view text, std::size_t width) {
  b.replace(at, width, padded(text, width));
}

// The MBF single stored in the four bytes at `at` (zero when the bytes are
// not all there).
inline float get_mbf(std::string_view b, std::size_t at) {
  if (b.size() < at + 4) return 0.0f;
  framework::MbfSingle m{};
  for (std::size_t i = 0; i < 4; ++i) m[i] = static_cast<std::uint8_t>(b[at + i]);
  return framework::from_mbf(m);
}

inline void put_mbf(std::string& b, std::size_t at, float value) {
  const framework::MbfSingle m = framework::to_mbf(value);
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(m[i]);
}

}  // namespace definitions::bytes
