// Expected print bytes from the rules.
#include "pcl_rules.h"

#include <cstdio>
#include <vector>

namespace print_rules {

const Palette kHalfSize = {{{90, 88, 85},
                            {4, 4, 29},
                            {3, 26, 22},
                            {6, 14, 34},
                            {53, 5, 25},
                            {20, 4, 25},
                            {8, 39, 42},
                            {15, 16, 18},
                            {72, 41, 13},
                            {13, 8, 38},
                            {30, 53, 16},
                            {12, 39, 73},
                            {62, 18, 18},
                            {65, 19, 43},
                            {89, 83, 13},
                            {4, 4, 6}}};
const Palette kEightColour = {{{90, 88, 85},
                               {5, 5, 31},
                               {3, 26, 22},
                               {2, 22, 64},
                               {53, 7, 16},
                               {53, 5, 25},
                               {89, 83, 13},
                               {4, 4, 6},
                               {15, 16, 18},
                               {10, 16, 52},
                               {30, 53, 16},
                               {12, 39, 73},
                               {62, 18, 18},
                               {65, 19, 43},
                               {31, 18, 13},
                               {43, 43, 45}}};
const std::array<int, 16> kSmallMap = {0, 1, 2, 3, 4, 5, 2, 7, 6, 1, 2, 3, 4, 5, 6, 7};
const int kDither[16][3][3] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}},
    {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}}, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
    {{1, 6, 4}, {6, 4, 1}, {4, 1, 6}}, {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}},
    {{7, 0, 7}, {0, 7, 0}, {7, 0, 7}}, {{1, 0, 1}, {0, 1, 0}, {1, 0, 1}},
    {{2, 6, 2}, {6, 2, 6}, {2, 6, 2}}, {{3, 0, 3}, {0, 3, 0}, {3, 0, 3}},
    {{4, 0, 4}, {0, 4, 0}, {4, 0, 4}}, {{5, 0, 5}, {0, 5, 0}, {5, 0, 5}},
    {{6, 6, 6}, {6, 6, 6}, {6, 6, 6}}, {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}},
};

std::string sequence(const char* format, int value) {
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string palette(const Palette& p, int planes) {
  std::string s = sequence("\033*r%dU", planes);
  for (int i = 0; i < 16; ++i) {
    s += sequence("\033*v%dA", p[i][0]);
    s += sequence("\033*v%dB", p[i][1]);
    s += sequence("\033*v%dC", p[i][2]);
    s += sequence("\033*v%dI", i);
  }
  return s;
}

namespace {

// Bit plane of a run of printer colour indices, 8 to a byte, the first the most significant.
std::string pack(const std::vector<int>& indices, int plane) {
  std::string bytes(indices.size() / 8, '\0');
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] & (1 << plane)) bytes[i / 8] = char(bytes[i / 8] | (0x80 >> (i % 8)));
  return bytes;
}

}  // namespace

std::string plain_raster(const ScreenColours& screen, const std::array<int, 16>* map) {
  std::string s = sequence("\033*r%dS", 640) + sequence("\033*r%dA", 1);
  for (int y = 0; y < 480; ++y) {
    std::vector<int> line(640);
    for (int x = 0; x < 640; ++x) line[x] = map ? (*map)[screen(x, y)] : screen(x, y);
    for (int plane = 0; plane < 4; ++plane) s += "\033*b80V" + pack(line, plane);
    s += "\033*b0W";
  }
  return s + "\033*r0B";
}

std::string rotated_raster(const ScreenColours& screen) {
  std::string s;
  for (int x = 0; x < 640; ++x)
    for (int j = 0; j < 3; ++j) {
      std::vector<int> dots;
      for (int y = 479; y >= 0; --y)
        for (int k = 0; k < 3; ++k) dots.push_back(kDither[screen(x, y)][j][k]);
      for (int plane = 0; plane < 3; ++plane) s += "\033*b180V" + pack(dots, plane);
      s += "\033*b0W";
    }
  return s;
}

std::string half_size_print(const ScreenColours& screen) {
  return palette(kHalfSize, 4) + "\033*t90R\033&a320H" + palette(kHalfSize, 4) +
         plain_raster(screen, nullptr);
}

std::string full_page_print(const ScreenColours& screen) {
  return palette(kEightColour, 3) + "\033*t180R\033*r1440S\033*r0A" + rotated_raster(screen) +
         "\033*r0B\033*t90R";
}

std::string small_print(const ScreenColours& screen, bool at_left) {
  const std::string place = at_left ? "\033&a+32V\033&a160H" : "\033&a-1920V\033&a3040H";
  return place + palette(kEightColour, 3) + "\033*t180R" + plain_raster(screen, &kSmallMap) +
         "\033*t90R";
}

}  // namespace print_rules
