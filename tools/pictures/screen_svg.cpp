// screen_svg: draws one terminal screen as an SVG picture. It reads what
// `tmux capture-pane -e -N -p` gives (rows of UTF-8 text with SGR colour
// codes, the state carried from row to row) and writes a grid of cells:
// one rectangle per run of cells with the same background, one <text> per
// run with the same foreground and weight, each stretched to its exact
// cell width so that the grid holds whatever monospace font draws it.
//
//   screen_svg [--cols N] [--rows N] [--cursor X,Y] < capture > picture.svg
//
// The cursor (cell coordinates from 0, as tmux's #{cursor_x},#{cursor_y})
// is drawn as an underline in the colour of its cell.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kFontSize = 15;
constexpr int kBaseline = 14;

// A colour: -1 the terminal's default, else 0xRRGGBB.
using Colour = std::int64_t;

struct Attributes {
  Colour fg = -1;
  Colour bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool operator==(const Attributes&) const = default;
};

struct Cell {
  char32_t ch = U' ';
  Attributes attr;
};

// The sixteen colours as the PC text screen shows them, then the 6x6x6
// cube and the grey ramp of the 256-colour palette.
Colour palette(int index) {
  static const Colour base[16] = {0x000000, 0xaa0000, 0x00aa00, 0xaa5500, 0x0000aa, 0xaa00aa,
                                  0x00aaaa, 0xaaaaaa, 0x555555, 0xff5555, 0x55ff55, 0xffff55,
                                  0x5555ff, 0xff55ff, 0x55ffff, 0xffffff};
  if (index < 16) return base[index];
  if (index < 232) {
    const int i = index - 16;
    const int level[6] = {0, 95, 135, 175, 215, 255};
    return (Colour{level[i / 36]} << 16) | (Colour{level[i / 6 % 6]} << 8) | level[i % 6];
  }
  const int grey = 8 + 10 * (index - 232);
  return (Colour{grey} << 16) | (Colour{grey} << 8) | grey;
}

constexpr Colour kDefaultFg = 0xaaaaaa;
constexpr Colour kDefaultBg = 0x000000;

// Applies one SGR sequence's parameters to the current attributes.
void apply_sgr(const std::vector<int>& params, Attributes& a) {
  if (params.empty()) {
    a = Attributes{};
    return;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    auto extended = [&](Colour& target) {
      if (i + 2 < params.size() && params[i + 1] == 5) {
        target = palette(params[i + 2] & 255);
        i += 2;
      } else if (i + 4 < params.size() && params[i + 1] == 2) {
        target =
            (Colour{params[i + 2] & 255} << 16) | (Colour{params[i + 3] & 255} << 8) | (params[i + 4] & 255);
        i += 4;
      }
    };
    if (p == 0) a = Attributes{};
    else if (p == 1) a.bold = true;
    else if (p == 4) a.underline = true;
    else if (p == 7) a.reverse = true;
    else if (p == 22) a.bold = false;
    else if (p == 24) a.underline = false;
    else if (p == 27) a.reverse = false;
    else if (p >= 30 && p <= 37) a.fg = palette(p - 30);
    else if (p == 38) extended(a.fg);
    else if (p == 39) a.fg = -1;
    else if (p >= 40 && p <= 47) a.bg = palette(p - 40);
    else if (p == 48) extended(a.bg);
    else if (p == 49) a.bg = -1;
    else if (p >= 90 && p <= 97) a.fg = palette(p - 90 + 8);
    else if (p >= 100 && p <= 107) a.bg = palette(p - 100 + 8);
  }
}

// Reads the capture into a grid of rows x cols cells.
std::vector<std::vector<Cell>> read_screen(const std::string& in, int cols, int rows) {
  std::vector<std::vector<Cell>> grid(rows, std::vector<Cell>(cols));
  Attributes attr;
  int row = 0, col = 0;
  size_t i = 0;
  while (i < in.size() && row < rows) {
    const unsigned char c = in[i];
    if (c == '\n') {
      ++row;
      col = 0;
      ++i;
      continue;
    }
    if (c == 0x1b) {
      // CSI: parameters and one final byte; only SGR (m) matters here.
      if (i + 1 < in.size() && in[i + 1] == '[') {
        size_t j = i + 2;
        std::vector<int> params;
        std::string number;
        while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';' || in[j] == ':')) {
          if (in[j] == ';' || in[j] == ':') {
            params.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            number.clear();
          } else {
            number += in[j];
          }
          ++j;
        }
        if (!number.empty() || (!params.empty()))
          params.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
        if (j < in.size() && in[j] == 'm') apply_sgr(params, attr);
        i = j + 1;
      } else {
        i += 2;
      }
      continue;
    }
    // One UTF-8 character.
    char32_t cp = c;
    int extra = 0;
    if (c >= 0xf0) cp = c & 0x07, extra = 3;
    else if (c >= 0xe0) cp = c & 0x0f, extra = 2;
    else if (c >= 0xc0) cp = c & 0x1f, extra = 1;
    ++i;
    for (int k = 0; k < extra && i < in.size(); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(in[i]) & 0x3f);
    if (cp < 0x20 || cp == 0x7f) cp = U' ';
    if (col < cols) grid[row][col] = Cell{cp, attr};
    ++col;
  }
  return grid;
}

Colour fg_of(const Attributes& a) {
  const Colour fg = a.fg < 0 ? kDefaultFg : a.fg;
  const Colour bg = a.bg < 0 ? kDefaultBg : a.bg;
  return a.reverse ? bg : fg;
}

Colour bg_of(const Attributes& a) {
  const Colour fg = a.fg < 0 ? kDefaultFg : a.fg;
  const Colour bg = a.bg < 0 ? kDefaultBg : a.bg;
  return a.reverse ? fg : bg;
}

std::string hex(Colour c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06llx", static_cast<unsigned long long>(c));
  return buf;
}

void put_utf8(std::string& out, char32_t cp) {
  if (cp == U'&') out += "&amp;";
  else if (cp == U'<') out += "&lt;";
  else if (cp == U'>') out += "&gt;";
  else if (cp < 0x80) out += static_cast<char>(cp);
  else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

std::string render(const std::vector<std::vector<Cell>>& grid, int cols, int rows, int cursor_x,
                   int cursor_y) {
  // The most common background fills the picture; only the others get
  // rectangles of their own.
  std::map<Colour, int> count;
  for (const auto& line : grid)
    for (const auto& cell : line) ++count[bg_of(cell.attr)];
  Colour page = kDefaultBg;
  int best = -1;
  for (const auto& [colour, n] : count)
    if (n > best) page = colour, best = n;

  std::ostringstream rects, texts;
  for (int r = 0; r < rows; ++r) {
    const auto& line = grid[r];
    const int y = r * kCellHeight;
    for (int c = 0; c < cols;) {
      const Colour bg = bg_of(line[c].attr);
      int e = c + 1;
      while (e < cols && bg_of(line[e].attr) == bg) ++e;
      if (bg != page)
        rects << "<rect x=\"" << c * kCellWidth << "\" y=\"" << y << "\" width=\"" << (e - c) * kCellWidth
              << "\" height=\"" << kCellHeight << "\" fill=\"" << hex(bg) << "\"/>\n";
      c = e;
    }
    // Text runs: a blank takes any colour, so it joins the run it is in;
    // a run ends where a character of another colour or weight begins.
    for (int c = 0; c < cols;) {
      if (line[c].ch == U' ' && !line[c].attr.underline) {
        ++c;
        continue;
      }
      const Colour fg = fg_of(line[c].attr);
      const bool bold = line[c].attr.bold, underline = line[c].attr.underline;
      int e = c + 1, last = c;
      while (e < cols) {
        const Cell& cell = line[e];
        if (cell.ch == U' ' && !cell.attr.underline && !underline) {
          ++e;
          continue;
        }
        if (fg_of(cell.attr) != fg || cell.attr.bold != bold || cell.attr.underline != underline) break;
        last = e++;
      }
      std::string text;
      for (int k = c; k <= last; ++k) put_utf8(text, line[k].ch);
      texts << "<text x=\"" << c * kCellWidth << "\" y=\"" << y + kBaseline << "\" textLength=\""
            << (last - c + 1) * kCellWidth << "\"";
      if (fg != kDefaultFg) texts << " fill=\"" << hex(fg) << "\"";
      if (bold) texts << " font-weight=\"bold\"";
      if (underline) texts << " text-decoration=\"underline\"";
      texts << ">" << text << "</text>\n";
      c = last + 1;
    }
  }
  if (cursor_x >= 0 && cursor_x < cols && cursor_y >= 0 && cursor_y < rows) {
    const Colour colour = fg_of(grid[cursor_y][cursor_x].attr);
    rects << "<rect x=\"" << cursor_x * kCellWidth << "\" y=\"" << (cursor_y + 1) * kCellHeight - 3
          << "\" width=\"" << kCellWidth << "\" height=\"2\" fill=\"" << hex(colour) << "\"/>\n";
  }

  std::ostringstream svg;
  const int width = cols * kCellWidth, height = rows * kCellHeight;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"" << hex(page) << "\"/>\n"
      << rects.str()
      << "<g xml:space=\"preserve\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\""
      << " font-size=\"" << kFontSize << "\" fill=\"" << hex(kDefaultFg) << "\">\n"
      << texts.str() << "</g>\n</svg>\n";
  return svg.str();
}

int usage() {
  std::cerr << "usage: screen_svg [--cols N] [--rows N] [--cursor X,Y] < capture > picture.svg\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int cols = 80, rows = 25, cursor_x = -1, cursor_y = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--cols") cols = std::atoi(value.c_str());
    else if (arg == "--rows") rows = std::atoi(value.c_str());
    else if (arg == "--cursor") {
      if (std::sscanf(value.c_str(), "%d,%d", &cursor_x, &cursor_y) != 2) return usage();
    } else return usage();
  }
  if (cols < 1 || cols > 1000 || rows < 1 || rows > 1000) return usage();
  const std::string in{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::cout << render(read_screen(in, cols, rows), cols, rows, cursor_x, cursor_y);
  return std::cout ? 0 : 1;
}
