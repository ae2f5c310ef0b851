// What the picker shows of long names: shortened in the middle so that the end stays, and
// never the same text for two different names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sndgio.h"

namespace {

void expect_all_different(const std::vector<std::string>& labels) {
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
  for (const std::string& l : labels) EXPECT_LE(l.size(), 12u) << l;
}

TEST(PickerLabels, LongNamesKeepTheirEnd) {
  const std::vector<std::string> names = {"95123000.SND", "station_19950503_0000.SND",
                                          "station_19950503_0010.SND", "A.B", "OPERLOG.TXT"};
  const auto labels = snd::picker_labels(names, 12);
  EXPECT_EQ(labels, (std::vector<std::string>{"95123000.SND", "sta~0000.SND", "sta~0010.SND", "A.B",
                                              "OPERLOG.TXT"}));
}

TEST(PickerLabels, NamesAlikeAtTheEndShowMoreOfIt) {
  // Different days at the same time: the day shows once more of the end is shown.
  const std::vector<std::string> names = {"station_19950503_0000.SND", "station_19950504_0000.SND",
                                          "other_long_name.SND"};
  const auto labels = snd::picker_labels(names, 12);
  expect_all_different(labels);
  EXPECT_EQ(labels[0], "s~3_0000.SND");
  EXPECT_EQ(labels[1], "s~4_0000.SND");
  EXPECT_EQ(labels[2], "oth~name.SND");  // untouched by the others' moves
}

TEST(PickerLabels, NeverTheSameTextForTwoNames) {
  // A short name equal to a long name's shortened form, and names no split tells apart.
  const std::vector<std::string> names = {
      "sta~0000.SND", "station_19950503_0000.SND", "x_aaaaaaaaaaaaaa_1_bbbbbbbbbbbbbb.SND",
      "x_aaaaaaaaaaaaaa_2_bbbbbbbbbbbbbb.SND", "x_aaaaaaaaaaaaaa_3_bbbbbbbbbbbbbb.SND"};
  const auto labels = snd::picker_labels(names, 12);
  expect_all_different(labels);
  EXPECT_EQ(labels[0], "sta~0000.SND");  // a name that fits shows as it is
  EXPECT_EQ(labels[1].substr(labels[1].size() - 4), ".SND");

  // Many names alike in all but the middle: all different, all 12 characters at most.
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i)
    many.push_back("prefix_prefix_" + std::to_string(1000 + i) + "_suffix_suffix.SND");
  expect_all_different(snd::picker_labels(many, 12));
}

}  // namespace
