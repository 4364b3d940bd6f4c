// The 72 bytes of a field record of a report definition file, built from
// its values by the record layout alone (independently of the code that
// encodes it), so that a test can state the record it expects by name:
//   FieldRecordBytes{.name = "CODE", .type = "AN", .width = 3, ...}.record()
#pragma once

#include <string>

namespace testing_support {

struct FieldRecordBytes {
  std::string name{}, description{}, type{};
  int width = 0, decimals = 0;
  char array = 'N';
  int element = 0;
  char right_justify = 'N', fill = ' ', suffix = '$';
  std::string file{};
  int layout_width = 0;
  std::string index_name{};
  int sequence = 0;
  char total = 'N';
  int total_element = 0;

  // The in-use record: flag 1, the texts NUL-padded to their widths, the
  // bytes, the two little-endian integers and the unused last byte (NUL).
  std::string record() const {
    auto padded = [](const std::string& t, std::size_t width) {
      std::string out = t;
      out.resize(width, '\0');
      return out;
    };
    auto byte = [](int v) { return std::string(1, static_cast<char>(v & 0xff)); };
    auto int16 = [&](int v) { return byte(v) + byte(v >> 8); };
    return byte(1) + padded(name, 10) + padded(description, 25) + type + byte(width) + byte(decimals) +
           array + byte(element) + right_justify + fill + suffix + padded(file, 10) + byte(layout_width) +
           padded(index_name, 10) + int16(sequence) + total + int16(total_element) + byte(0);
  }
};

}  // namespace testing_support
