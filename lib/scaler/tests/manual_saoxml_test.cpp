// Manual scaling records: written, validated against the format's DTD by xmllint, read back
// value for value; documents that break the rules refused with their reason; the manual values
// put in place of the autoscaler's; the CSV's manual columns.
#include "manual_saoxml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/scratch.h"

namespace {

using namespace snd::scaler;
using C = Characteristic;

Record header() {
  Record r;
  r.file = "95123000.SND";
  r.time = 1700000000;
  r.station = {"AB123", "Test & <site>", 45.5, -75.25};
  r.mode = "I";
  r.result.stepping = {1.0, 20.0, true, 0.02, 150};
  return r;
}

ManualScaling sample() {
  ManualScaling m;
  m[C::foF2] = {7.234, false};
  m[C::foE] = {3.05, true};
  m[C::hpF] = {212.5, false};
  return m;
}

TEST(ManualSaoxml, WrittenValidatesAndReadsBack) {
  const std::string doc = manual_saoxml_document(header(), sample());
  EXPECT_NE(doc.find("ScalerType=\"manual\""), std::string::npos);
  EXPECT_NE(doc.find("<ManualScaler Name=\"novareel\"/>"), std::string::npos);
  EXPECT_NE(doc.find("ID=\"00\" Val=\"7.234\""), std::string::npos);
  EXPECT_NE(doc.find("Flag=\"validated\""), std::string::npos);
  EXPECT_NE(doc.find("Flag=\"edited\""), std::string::npos);

  testsupport::ScratchDir dir("manual_saoxml");
  const auto path = dir.path() / "m.sao.xml";
  ASSERT_EQ(write_text_file(path.string(), doc), "");
  const std::string dtd = std::string(SND_SOURCE_DIR) + "/lib/scaler/saoxml-5.0.dtd";
  const std::string cmd = "xmllint --noout --dtdvalid '" + dtd + "' '" + path.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << doc;

  const ManualFile back = read_manual_file(path.string());
  ASSERT_EQ(back.status, ManualFileStatus::Read) << back.error;
  for (const CharacteristicInfo& ci : characteristics()) {
    SCOPED_TRACE(ci.name);
    EXPECT_EQ(back.scaling[ci.id].has(), sample()[ci.id].has());
    if (!sample()[ci.id].has()) continue;
    EXPECT_NEAR(back.scaling[ci.id].value, sample()[ci.id].value, 1e-9);
    EXPECT_EQ(back.scaling[ci.id].validated, sample()[ci.id].validated);
  }
  EXPECT_EQ(read_manual_file((dir.path() / "none.sao.xml").string()).status,
            ManualFileStatus::Absent);
}

TEST(ManualSaoxml, DocumentsBreakingTheRulesAreRefusedWithTheirReason) {
  const std::string good = manual_saoxml_document(header(), sample());
  auto with = [&](const std::string& from, const std::string& to) {
    std::string d = good;
    const auto at = d.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return d.replace(at, from.size(), to);
  };
  struct Case {
    std::string doc;
    const char* reason;
  } cases[] = {
      {"", "no root element"},
      {good.substr(0, good.find("<CharacteristicList")), "no end tag"},
      {good.substr(0, good.find("Step=") + 7), "unterminated value of Step"},
      {with("ScalerType=\"manual\"", "ScalerType=\"auto\""), "ScalerType \"auto\", not \"manual\""},
      {with(" URSICode=\"AB123\"", ""), "SAORecord lacks URSICode"},
      {with("FormatVersion=\"5.0\"", "FormatVersion=\"4.3\""), "FormatVersion 4.3"},
      {with("Val=\"7.234\"", "Val=\"seven\""), "is not a number"},
      {with("Val=\"7.234\"", "Val=\"nan\""), "is not a number"},
      {with("Flag=\"edited\"", "Flag=\"guessed\""), "neither edited nor validated"},
      {with("ID=\"20\"", "ID=\"00\""), "URSI 00 given twice"},
      {with("<CharacteristicList", "<Bogus/><CharacteristicList"), "<Bogus> not allowed"},
      {with("Test &amp; ", "Test &nbsp; "), "unknown entity &nbsp;"},
      {with("<SAORecordList>", "<SAORecordList><SAORecord/>"), "more than one SAORecord"},
      {with("</SAORecordList>", "</SAORecordLis>"), "</SAORecordList> expected"},
      {good + "<extra/>", "text after the root element"},
      {std::string(100, '<'), "a name expected"},
  };
  for (const Case& c : cases) {
    const ManualParse p = parse_manual_saoxml(c.doc);
    EXPECT_FALSE(p.scaling.has_value()) << c.reason;
    EXPECT_NE(p.error.find(c.reason), std::string::npos) << p.error;
  }
  // Nesting beyond the format's is refused, not recursed into without end.
  std::string deep = "<SAORecordList>";
  for (int i = 0; i < 10000; ++i) deep += "<a>";
  EXPECT_NE(parse_manual_saoxml(deep).error.find("nested too deep"), std::string::npos);
  // Comments, a document type and single quotes are read.
  const ManualParse relaxed = parse_manual_saoxml(
      "<?xml version='1.0'?><!DOCTYPE SAORecordList [<!ENTITY x 'y'>]><!-- c -->" +
      with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", ""));
  ASSERT_TRUE(relaxed.scaling) << relaxed.error;
  EXPECT_NEAR((*relaxed.scaling)[C::foF2].value, 7.234, 1e-9);
}

TEST(ManualSaoxml, ManualValuesReplaceTheAutoscalersAndTheCsvMarksThem) {
  Record r = header();
  r.result[C::foF2].value = 6.5;
  r.result[C::foF1].value = 4.4;   // hand-scaled, absent from the record: no value
  r.result[C::M3000F2].value = 3.1;  // not hand-scaled, absent: the autoscaler's stays
  const auto manual = apply_manual(r.result, sample());
  EXPECT_DOUBLE_EQ(r.result[C::foF2].value, 7.234);
  EXPECT_FALSE(r.result[C::foF1].has());
  EXPECT_DOUBLE_EQ(r.result[C::M3000F2].value, 3.1);
  for (std::size_t i = 0; i < manual.size(); ++i)
    r.origin[i] = manual[i] ? ValueOrigin::Edited : ValueOrigin::Auto;

  const std::string head = csv_header(), row = csv_row(r);
  auto field = [](const std::string& line, std::size_t k) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < k; ++i) from = line.find(',', from) + 1;
    return line.substr(from, line.find_first_of(",\n", from) - from);
  };
  auto column = [&](const std::string& name) {
    for (std::size_t k = 0;; ++k) {
      const std::string f = field(head, k);
      if (f == name) return k;
      if (f.empty() || k > 200) return std::string::npos;
    }
  };
  for (const auto& [name, flag] : {std::pair{"foF2_manual", "1"}, {"foE_manual", "1"},
                                   {"hpF_manual", "1"}, {"foF1_manual", ""},
                                   {"M3000F2_manual", ""}}) {
    const std::size_t k = column(name);
    ASSERT_NE(k, std::string::npos) << name;
    EXPECT_EQ(field(row, k), flag) << name;
  }
  EXPECT_EQ(field(row, column("foF2")), "7.234");
}

TEST(ManualSaoxml, PathsBesideTheSoundingOrInTheScalingFolder) {
  EXPECT_EQ(manual_path("/data/95123000.SND", ""), "/data/95123000.SND.sao.xml");
  EXPECT_EQ(manual_path("/data/95123000.SND", "/scaled"), "/scaled/95123000.SND.sao.xml");
  EXPECT_TRUE(is_manual_file_name("95123000.SND.sao.xml"));
  EXPECT_FALSE(is_manual_file_name(".sao.xml"));
  EXPECT_FALSE(is_manual_file_name("95123000.SND"));
}

}  // namespace
