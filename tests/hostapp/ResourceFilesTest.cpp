/*
 * Checks the readers of the plug-in's text resources: a string table of id-and-quoted-text lines,
 * and a dialog layout of gadgets nested in groups, with choices that hold entries. Each malformed
 * input must fail with an exact message of the form file:line: problem, or file: problem when no
 * single line is at fault, and must leave the output as it was. The shipped res folder is then
 * read whole and checked for the strings and export-dialog gadgets the plug-in relies on.
 */
#include "platform/hostapp/ResourceFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/hostapp/Resources.h"

namespace {

using hostapp::GadgetKind;

// One malformed input and the exact error text the parser must give for it.
struct BadInput {
  const char* text;
  const char* error;
};

TEST(StringTable, ReadsIdsAndQuotedTextsWithEscapes) {
  std::map<std::int32_t, std::string> strings;
  std::string error;
  ASSERT_TRUE(hostapp::ParseStringTable("# comment\n\n10 \"a \\\"b\\\" \\\\ c\"\r\n11 \"end \"\n",
                                        "s.txt", strings, error))
      << error;
  EXPECT_EQ(strings.at(10), "a \"b\" \\ c");
  EXPECT_EQ(strings.at(11), "end ");  // a trailing blank is part of the text
}

TEST(StringTable, RefusesMalformedLinesNamingTheLineAndKeepsNothing) {
  const BadInput cases[] = {
      {"10 \"ok\"\n11 \"no end\n", "s.txt:2: a text has no closing quote"},
      {"10 ok\n", "s.txt:1: expected an id (a whole number from 1) and a text in double quotes"},
      {"x \"t\"\n", "s.txt:1: expected an id (a whole number from 1) and a text in double quotes"},
      {"0 \"t\"\n", "s.txt:1: expected an id (a whole number from 1) and a text in double quotes"},
      {"10 \"a\" \"b\"\n", "s.txt:1: expected an id (a whole number from 1) and a text in double quotes"},
      {"10 \"a\\n\"\n", "s.txt:1: unknown escape in a text (only \\\" and \\\\ are known)"},
      {"10 \"a\"\n10 \"b\"\n", "s.txt:2: string 10 is given twice"},
  };
  for (const auto& c : cases) {
    std::map<std::int32_t, std::string> strings{{1, "kept"}};
    std::string error;
    EXPECT_FALSE(hostapp::ParseStringTable(c.text, "s.txt", strings, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(strings.size(), 1u) << c.text;
  }
}

TEST(DialogLayoutFile, ReadsGroupsKindsAndEntries) {
  hostapp::DialogLayout layout;
  std::string error;
  // Four gadgets result: the group itself, int 2 and choice 3 inside it (group 1), and buttons 4
  // after end (group 0). Entries attach to their choice rather than counting as gadgets, and an
  // empty label is accepted.
  ASSERT_TRUE(hostapp::ParseDialogLayout(
      "dialog 7 \"Title\"\ngroup 1 \"G\"\n  int 2 \"N\"\n  choice 3 \"C\"\n    entry 30 \"a\"\n"
      "    entry 31 \"b\"\nend\nbuttons 4 \"\"\n",
      "d.txt", layout, error))
      << error;
  EXPECT_EQ(layout.id, 7);
  EXPECT_EQ(layout.title, "Title");
  ASSERT_EQ(layout.gadgets.size(), 4u);
  EXPECT_EQ(layout.gadgets[1].kind, GadgetKind::Int);
  EXPECT_EQ(layout.gadgets[1].group, 1);
  ASSERT_EQ(layout.gadgets[2].entries.size(), 2u);
  EXPECT_EQ(layout.gadgets[2].entries[1].id, 31);
  EXPECT_EQ(layout.gadgets[3].kind, GadgetKind::Buttons);
  EXPECT_EQ(layout.gadgets[3].group, 0);
}

TEST(DialogLayoutFile, RefusesMalformedLayouts) {
  const BadInput cases[] = {
      {"", "d.txt: the layout is empty"},
      {"int 2 \"N\"\n", "d.txt:1: a layout starts with: dialog ID \"title\""},
      {"dialog 7 \"T\"\nslider 2 \"N\"\n", "d.txt:2: unknown gadget kind \"slider\""},
      {"dialog 7 \"T\"\nint 2 \"N\"\nint 2 \"M\"\n", "d.txt:3: gadget 2 is given twice"},
      {"dialog 7 \"T\"\nend\n", "d.txt:2: \"end\" without an open group"},
      {"dialog 7 \"T\"\ngroup 1 \"G\"\n", "d.txt: group 1 has no \"end\""},
      {"dialog 7 \"T\"\nint 2 \"N\"\nentry 3 \"e\"\n",
       "d.txt:3: an entry must follow a choice or another entry"},
      {"dialog 7 \"T\"\nchoice 2 \"C\"\nentry 3 \"e\"\nentry 3 \"f\"\n",
       "d.txt:4: entry 3 is given twice in this choice"},
  };
  for (const auto& c : cases) {
    hostapp::DialogLayout layout;
    // A sentinel id: the parser must not overwrite it, even in the last six cases, where the
    // dialog line itself parsed before the fault.
    layout.id = 99;
    std::string error;
    EXPECT_FALSE(hostapp::ParseDialogLayout(c.text, "d.txt", layout, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(layout.id, 99) << c.text;
  }
}

// The shipped resources: the strings the plug-in loads and every gadget the export dialog uses,
// each of the kind the dialog sets and reads it as.
class ShippedResources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A failing ASSERT in SetUp ends the test before its body runs, so the bodies below may rely
    // on set having been read.
    ASSERT_TRUE(hostapp::ReadResourceSet(std::string(RAVELIN_SOURCE_DIR) + "/res", set, error))
        << error;
  }
  hostapp::ResourceSet set;
};

TEST_F(ShippedResources, HoldTheFourStrings) {
  for (std::int32_t id : {10166, 10167, 10168, 10172}) EXPECT_TRUE(set.strings.count(id)) << id;
  // Besides being present, string 10172 must contain a '#' character.
  EXPECT_NE(set.strings.at(10172).find('#'), std::string::npos);
}

TEST_F(ShippedResources, LayoutHoldsEveryGadgetOfTheExportDialog) {
  ASSERT_TRUE(set.dialogs.count(10001));
  const auto& layout = set.dialogs.at(10001);
  // Answers the layout gadget with this id, or nullptr when there is none.
  auto kindOf = [&](std::int32_t id) -> const hostapp::LayoutGadget* {
    for (const auto& g : layout.gadgets) {
      if (g.id == id) return &g;
    }
    return nullptr;
  };
  const std::pair<std::int32_t, GadgetKind> expected[] = {
      {10002, GadgetKind::Group},  {10003, GadgetKind::Buttons}, {10005, GadgetKind::Group},
      {10009, GadgetKind::Button}, {10010, GadgetKind::Int},     {10011, GadgetKind::Int},
      {10012, GadgetKind::Int},    {10013, GadgetKind::Int},     {10014, GadgetKind::Choice},
      {10034, GadgetKind::Int},    {10035, GadgetKind::Choice},  {10047, GadgetKind::Choice},
      {10050, GadgetKind::Button}, {10051, GadgetKind::Text},    {10052, GadgetKind::Check},
      {10054, GadgetKind::Colour}, {10055, GadgetKind::Check},   {10056, GadgetKind::Check},
      {10057, GadgetKind::Angle},  {10058, GadgetKind::Int},     {10059, GadgetKind::Colour},
      {10060, GadgetKind::Percent}, {10061, GadgetKind::Check},  {10062, GadgetKind::Check},
      {10063, GadgetKind::Check},  {10064, GadgetKind::Choice},  {10070, GadgetKind::Choice},
      {10074, GadgetKind::Choice}, {10078, GadgetKind::Choice},
  };
  for (const auto& [id, kind] : expected) {
    const auto* gadget = kindOf(id);
    // Every choice in entryRanges below is listed here, so once these asserts pass, kindOf never
    // answers nullptr in the entry loop.
    ASSERT_NE(gadget, nullptr) << id;
    EXPECT_EQ(gadget->kind, kind) << id;
  }
  // The settings sit inside 10002, which the dialog disables while exporting; the buttons don't.
  EXPECT_EQ(kindOf(10003)->group, 0);
  // Each choice mapped to its first and last entry id, both inclusive.
  const std::pair<std::int32_t, std::pair<std::int32_t, std::int32_t>> entryRanges[] = {
      {10014, {10015, 10033}}, {10035, {10037, 10046}}, {10047, {10048, 10049}},
      {10064, {10065, 10069}}, {10070, {10071, 10073}}, {10074, {10075, 10077}},
      {10078, {10079, 10081}},
  };
  // Choice 10035 holds only these ids from its range, so 10038, 10040 and 10042 must be absent.
  const std::set<std::int32_t> styles = {10037, 10039, 10041, 10043, 10044, 10045, 10046};
  for (const auto& [id, range] : entryRanges) {
    std::set<std::int32_t> ids;
    for (const auto& e : kindOf(id)->entries) ids.insert(e.id);
    std::set<std::int32_t> want;
    for (std::int32_t v = range.first; v <= range.second; ++v) {
      if (id != 10035 || styles.count(v)) want.insert(v);
    }
    // Comparing sets ignores order but fails on an extra entry as well as on a missing one.
    EXPECT_EQ(ids, want) << id;
  }
}

}  // namespace
