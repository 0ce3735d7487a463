/*
 * Tests the HTML page that is written beside an exported movie. WriteHtmlPage is called with
 * export settings and a movie path, and the fixture reads the resulting .html file back from a
 * fresh directory as lines ending in CR LF, then checks them against an exact 18-line layout.
 * Cases vary the player options, the background colour and the movie name, which checks both the
 * HTML escaping and the URL percent-encoding. Other cases make the host fail allocations or a file
 * write, and check that the folder keeps either the whole page or what it held before, with a
 * console line naming the page. WriteTextLine and ByteToHex are also tested on their own.
 */
#include "plugin/HtmlPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/hostapp/Files.h"
#include "platform/hostapp/Memory.h"
#include "plugin/ExportSettings.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestDirectory.h"

namespace {

namespace fs = std::filesystem;

// The opening of the OBJECT tag with its class id, kept as one constant so the expected page and
// any later check share the same text.
const std::string kObjectClass =
    "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"";

// Default settings asking for a page, a movie of 320 x 240 on white, in a fresh directory.
class HtmlPageTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Each test gets its own empty directory, so checks such as fs::is_empty and the directory's
    // first entry see only files that this test made.
    dir = FreshTestDirectory("ravelin-html");
    ResetSettings();
  }
  void TearDown() override {
    // Removes the directory and everything a test left in it before the host fixture goes away,
    // which reverses the order of SetUp.
    fs::remove_all(dir);
    HostFixture::TearDown();
  }

  void ResetSettings() {
    settings.SetDefaults();
    // WriteHtmlPage writes nothing unless htmlPage is nonzero, so every page-reading case depends
    // on this line.
    settings.htmlPage = 1;
    // The 320 x 240 size set here appears in the WIDTH and HEIGHT attributes of the expected
    // lines.
    settings.width = 320;
    settings.height = 240;
  }

  HostFilename Movie(const std::string& name) const {
    // This only builds the host's name for a movie inside the test directory; the movie file
    // itself is never created.
    return HostFilename((dir / name).string().c_str());
  }

  // Writes the page of the movie `movie` in the directory and gives its lines. A page that is
  // not written or not of 18 lines fails the test and reads as 18 empty lines, so that a case
  // can go on to look at its lines.
  std::vector<std::string> WrittenPage(const std::string& movie) const {
    std::vector<std::string> lines;
    if (WriteHtmlPage(settings, Movie(movie))) {
      // The page is named after the movie with its extension replaced: film.swf gives film.html,
      // and clip.mov gives clip.html.
      lines = PageLines(fs::path(movie).replace_extension(".html").string());
    } else {
      ADD_FAILURE() << "no page for " << movie;
    }
    if (lines.size() != 18u) {
      ADD_FAILURE() << "the page of " << movie << " has " << lines.size() << " lines, not 18";
      // After a reported failure, the page is padded to 18 empty lines so that callers can index
      // the usual lines without reading out of range.
      lines.assign(18, "");
    }
    return lines;
  }

  // The page's lines; fails the test when a line does not end with CR LF.
  std::vector<std::string> PageLines(const std::string& page) const {
    // The bytes are read raw, so the CR LF pairs reach the split below unchanged.
    const std::string text = ReadFileBytes(dir / page);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      // The text is split on CR LF only. A last line without CR LF is reported and dropped, and a
      // bare LF inside a line is caught by the check that follows.
      const size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
        break;
      }
      lines.push_back(text.substr(start, end - start));
      EXPECT_EQ(lines.back().find('\n'), std::string::npos) << lines.back();
      // Steps past both bytes of the pair: for "a\r\nb\r\n", start goes 0, 3, 6 and the loop ends
      // with the lines "a" and "b".
      start = end + 2;
    }
    return lines;
  }

  fs::path dir;
  ExportSettings settings;
};

TEST_F(HtmlPageTest, DefaultSettingsGiveTheEighteenLines) {
  // The exact page for film.swf at the defaults. The title and ID take the name without its
  // suffix, the background is white, the menu is off and the quality is autohigh, and the EMBED
  // line has two spaces before WIDTH because its attribute list ends in a space.
  const std::vector<std::string> expected = {
      "<HTML>",
      "<HEAD>",
      "<TITLE>film</TITLE>",
      "</HEAD>",
      "<BODY bgcolor=\"#FFFFFF\">",
      "",
      "<!--- Ravelin film begin --->",
      kObjectClass,
      std::string(" codebase=\"") + kPlayerDownloadAddress + "\"",
      " ID=film WIDTH=320 HEIGHT=240>",
      "<PARAM NAME=movie VALUE=\"film.swf\"> <PARAM NAME=menu VALUE=false> "
      "<PARAM NAME=quality VALUE=autohigh> ",
      "<EMBED src=\"film.swf\" menu=false quality=autohigh  WIDTH=320 HEIGHT=240",
      std::string(" TYPE=\"application/x-shockwave-flash\" PLUGINSPAGE=\"") + kPlayerPageAddress +
          "\"></EMBED>",
      "</OBJECT>",
      "<!--- Ravelin film end --->",
      "",
      "</BODY>",
      "</HTML>",
  };
  EXPECT_EQ(WrittenPage("film.swf"), expected);
  EXPECT_TRUE(fs::exists(dir / "film.html"));
  EXPECT_FALSE(fs::exists(dir / "film.swf"));  // the page only refers to the movie
}

TEST_F(HtmlPageTest, TheAddressesPointAtThePlayerInstallerAndDownloadPage) {
  // Only the tails of the two addresses are fixed here; their server parts are compared with each
  // other below.
  EXPECT_TRUE(std::string(kPlayerDownloadAddress).ends_with("/flash2/cabs/swflash.cab#version=4,0,0,0"));
  EXPECT_TRUE(std::string(kPlayerPageAddress)
                  .ends_with("/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash"));
  // Both on the same server.
  const std::string a = kPlayerDownloadAddress, b = kPlayerPageAddress;
  EXPECT_EQ(a.substr(0, a.find('/', 8)), b.substr(0, b.find('/', 8)));
}

TEST_F(HtmlPageTest, PlayerOptionsAddTheirParametersAndAttributesInOrder) {
  struct Case {
    const char* name;
    std::function<void(ExportSettings&)> change;
    std::string params;      // line 11 after the movie parameter
    std::string attributes;  // line 12 between the src attribute and the width
  };
  // Together the cases show a fixed order of menu, loop, play, quality, wmode and salign. An
  // option at its default is left out, except menu=false and the quality. A quality of 0 or an
  // unknown window mode adds nothing, and salign joins the horizontal letter before the vertical
  // one, as in LB.
  const Case cases[] = {
      {"menu on", [](ExportSettings& s) { s.playerMenu = 1; },
       "<PARAM NAME=quality VALUE=autohigh> ", "quality=autohigh "},
      {"loop and play off",
       [](ExportSettings& s) {
         s.playerLoop = 0;
         s.playerPlay = 0;
       },
       "<PARAM NAME=menu VALUE=false> <PARAM NAME=loop VALUE=false> "
       "<PARAM NAME=play VALUE=false> <PARAM NAME=quality VALUE=autohigh> ",
       "menu=false loop=false play=false quality=autohigh "},
      {"quality 0 (a record stored without it)", [](ExportSettings& s) { s.playerQuality = 0; },
       "<PARAM NAME=menu VALUE=false> ", "menu=false "},
      {"quality low", [](ExportSettings& s) { s.playerQuality = 10065; },
       "<PARAM NAME=menu VALUE=false> <PARAM NAME=quality VALUE=low> ", "menu=false quality=low "},
      {"quality best, transparent window",
       [](ExportSettings& s) {
         s.playerQuality = 10069;
         s.windowMode = 10073;
       },
       "<PARAM NAME=menu VALUE=false> <PARAM NAME=quality VALUE=best> "
       "<PARAM NAME=wmode VALUE=transparent> ",
       "menu=false quality=best wmode=transparent "},
      {"left and bottom",
       [](ExportSettings& s) {
         s.alignH = 10075;
         s.alignV = 10081;
       },
       "<PARAM NAME=menu VALUE=false> <PARAM NAME=quality VALUE=autohigh> "
       "<PARAM NAME=salign VALUE=LB> ",
       "menu=false quality=autohigh salign=LB "},
      {"right only, opaque window",
       [](ExportSettings& s) {
         s.alignH = 10077;
         s.windowMode = 10072;
       },
       "<PARAM NAME=menu VALUE=false> <PARAM NAME=quality VALUE=autohigh> "
       "<PARAM NAME=wmode VALUE=opaque> <PARAM NAME=salign VALUE=R> ",
       "menu=false quality=autohigh wmode=opaque salign=R "},
      {"top only, unknown window mode",
       [](ExportSettings& s) {
         s.alignV = 10079;
         s.windowMode = 4;
       },
       "<PARAM NAME=menu VALUE=false> <PARAM NAME=quality VALUE=autohigh> "
       "<PARAM NAME=salign VALUE=T> ",
       "menu=false quality=autohigh salign=T "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are reset before each case so that one case's change does not carry into the
    // next; each case rewrites the same film.html.
    ResetSettings();
    c.change(settings);
    const std::vector<std::string> lines = WrittenPage("film.swf");
    EXPECT_EQ(lines[10], "<PARAM NAME=movie VALUE=\"film.swf\"> " + c.params) << c.name;
    EXPECT_EQ(lines[11], "<EMBED src=\"film.swf\" " + c.attributes + " WIDTH=320 HEIGHT=240")
        << c.name;
  }
}

TEST_F(HtmlPageTest, TheBackgroundIsBrightnessTimesColourInHex) {
  struct Case {
    FVector colour;
    float brightness;
    const char* text;
  };
  // Each channel is colour times brightness times 255, truncated rather than rounded: 0.5 gives
  // 127 (7F), and 0.3 gives 76.5, which becomes 76 (4C).
  const Case cases[] = {{FVector(1, 0.5f, 0), 1.0f, "#FF7F00"},
                        {FVector(1, 1, 1), 0.5f, "#7F7F7F"},
                        {FVector(0, 0, 0), 1.0f, "#000000"},
                        {FVector(0.1f, 0.2f, 0.3f), 1.0f, "#19334C"}};
  for (const Case& c : cases) {
    settings.backgroundColour = c.colour;
    settings.backgroundBrightness = c.brightness;
    EXPECT_EQ(WrittenPage("film.swf")[4], std::string("<BODY bgcolor=\"") + c.text + "\">");
  }
}

TEST_F(HtmlPageTest, ThePageTakesTheMovieNameWithoutItsSuffixAndTheSizeOfTheSettings) {
  settings.width = 1920;
  settings.height = 1080;
  // The title and ID drop the given suffix, while the movie link always names a .swf, so clip.mov
  // is linked as clip.swf.
  const std::vector<std::string> lines = WrittenPage("clip.mov");
  EXPECT_EQ(lines[2], "<TITLE>clip</TITLE>");
  EXPECT_EQ(lines[9], " ID=clip WIDTH=1920 HEIGHT=1080>");
  EXPECT_TRUE(lines[11].starts_with("<EMBED src=\"clip.swf\" ")) << lines[11];
}

TEST_F(HtmlPageTest, ANameThatMeansSomethingInHtmlIsEscaped) {
  // One name is encoded three ways. The title and begin comment use entities; the unquoted ID also
  // turns spaces into &#32; and equals signs into &#61;. The movie link is percent-encoded.
  const std::vector<std::string> lines = WrittenPage("a&b \"x\" <y> k=v.swf");
  EXPECT_EQ(lines[2], "<TITLE>a&amp;b &quot;x&quot; &lt;y&gt; k=v</TITLE>");
  EXPECT_EQ(lines[6], "<!--- Ravelin a&amp;b &quot;x&quot; &lt;y&gt; k=v begin --->");
  EXPECT_EQ(lines[9],
            " ID=a&amp;b&#32;&quot;x&quot;&#32;&lt;y&gt;&#32;k&#61;v WIDTH=320 HEIGHT=240>");
  EXPECT_TRUE(lines[10].starts_with(
      "<PARAM NAME=movie VALUE=\"a%26b%20%22x%22%20%3Cy%3E%20k%3Dv.swf\"> <PARAM"))
      << lines[10];
}

// The movie's name in the links is a relative URL: what would end the path or change what it
// names is percent-encoded, in the OBJECT parameter and the EMBED attribute alike.
TEST_F(HtmlPageTest, TheMovieLinkIsEncodedAsAUrl) {
  struct Case {
    const char* movie;
    const char* link;
  };
  // Letters, digits and . _ - ~ pass unchanged. A space, #, ?, % and : are percent-encoded, and a
  // character of several UTF-8 bytes is encoded byte by byte.
  const Case cases[] = {
      {"film.swf", "film.swf"},
      {"my film.swf", "my%20film.swf"},
      {"take#2.swf", "take%232.swf"},
      {"why?.swf", "why%3F.swf"},
      {"100%.swf", "100%25.swf"},
      {"a:b.swf", "a%3Ab.swf"},
      {"caf\xC3\xA9.swf", "caf%C3%A9.swf"},
      {"v1.2_x-y~.swf", "v1.2_x-y~.swf"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = WrittenPage(c.movie);
    EXPECT_TRUE(lines[10].starts_with(std::string("<PARAM NAME=movie VALUE=\"") + c.link + "\"> "))
        << lines[10];
    EXPECT_TRUE(lines[11].starts_with(std::string("<EMBED src=\"") + c.link + "\" ")) << lines[11];
  }
}

TEST_F(HtmlPageTest, NoPageUnlessTheSettingsAskForOne) {
  // With htmlPage at 0, WriteHtmlPage answers true and writes nothing, whatever the other player
  // options say.
  settings.htmlPage = 0;
  settings.playerMenu = 1;
  settings.alignH = 10075;
  ASSERT_TRUE(WriteHtmlPage(settings, Movie("film.swf")));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HtmlPageTest, NoPageWhenTheHostHasNoFileToGive) {
  const HostFilename movie = Movie("film.swf");
  // Every host allocation fails, so even the page's path cannot be made, and the message names the
  // page through the movie beside it.
  hostapp::FailAllAllocations();
  const bool written = WriteHtmlPage(settings, movie);
  // Allocations are restored before the checks so that the fixture's own work afterwards is not
  // refused.
  hostapp::ResetAllocationFaults();
  EXPECT_FALSE(written);  // a page was asked for and is not there
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(Console(), std::vector<std::string>{"Ravelin: the HTML page beside " +
                                                (dir / "film.swf").string() +
                                                " is not written: there was no memory to make it"});
}

// A page is written whole or not at all: whichever allocation fails, the folder holds either
// the exact page or what it held before (no page, or the old page untouched), and the console
// names the page and the cause when it is not written.
TEST_F(HtmlPageTest, UnderLackOfMemoryThePageIsWrittenWholeOrNotAtAll) {
  // Options that add parameters and a name that needs escaping, so the swept page is not the plain
  // default one.
  settings.playerLoop = 0;
  settings.windowMode = 10073;
  settings.alignH = 10075;
  settings.alignV = 10081;
  const HostFilename movie = Movie("a&b k=v.swf");
  const fs::path page = dir / "a&b k=v.html";
  (void)WrittenPage("a&b k=v.swf");
  // The reference page, written with no faults, that every successful run must reproduce byte for
  // byte.
  const std::string clean = ReadFileBytes(page);
  ASSERT_FALSE(HasFailure());

  // The sweep runs twice: once with no page in the folder and once with an old page that a failed
  // run must leave untouched.
  for (const bool oldPage : {false, true}) {
    SCOPED_TRACE(oldPage ? "over an old page" : "no page before");
    // The folder as the sweep finds it, and as every run must leave it.
    const std::string old = "old page";
    const auto putFolderBack = [&] {
      fs::remove(page);
      if (oldPage) WriteFileBytes(page, old);
    };
    putFolderBack();
    // Named by its path, or by the movie's when even the page's path could not be made.
    const std::string noMemory = " is not written: there was no memory to make it";
    const std::vector<std::string> notWritten[] = {
        {"Ravelin: the HTML page " + page.string() + noMemory},
        {"Ravelin: the HTML page beside " + (dir / "a&b k=v.swf").string() + noMemory}};
    const std::int64_t failedRuns = SweepAllocationFailures(
        [&](AllocationStep& step) {
          ClearConsole();
          step.Arm();
          // The step is armed only around WriteHtmlPage, so only the writer's own allocations are
          // made to fail, not the checks' reads.
          const bool written = WriteHtmlPage(settings, movie);
          step.Disarm();
          if (written) {
            EXPECT_EQ(ReadFileBytes(page), clean);
            EXPECT_TRUE(Console().empty());
          } else {
            // A page that was not written must come from the failed allocation, not from some
            // other cause.
            EXPECT_TRUE(step.Failed());
            EXPECT_EQ(fs::exists(page), oldPage);
            if (oldPage) {
              EXPECT_EQ(ReadFileBytes(page), old);
            }
            // Either message is accepted, depending on whether the page's own path could still be
            // built when the allocation failed.
            EXPECT_TRUE(Console() == notWritten[0] || Console() == notWritten[1])
                << ::testing::PrintToString(Console());
          }
          putFolderBack();  // for the sweep's check of stray files
        },
        {.cap = 5000, .folder = dir.string()});
    // At least one run must have ended without a page, or the sweep never reached the writer's
    // allocations.
    EXPECT_GT(failedRuns, 0);
  }
}

TEST_F(HtmlPageTest, AWriteTheFileRefusesLeavesTheOldPage) {
  WriteFileBytes(dir / "film.html", "old page");
  // One file write is refused: WriteHtmlPage answers false, the old page keeps its bytes, and the
  // directory's first entry is still film.html.
  hostapp::FailNextFileWrite();
  EXPECT_FALSE(WriteHtmlPage(settings, Movie("film.swf")));
  hostapp::ResetFileFaults();
  EXPECT_EQ(ReadFileBytes(dir / "film.html"), "old page");
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "film.html");  // no temporary left
  EXPECT_EQ(Console(), std::vector<std::string>{"Ravelin: the HTML page " + (dir / "film.html").string() +
                                                " is not written: the file could not be written"});
}

TEST_F(HtmlPageTest, ALineWhoseBufferCannotBeAllocatedIsLeftOutWhole) {
  HostFile* file = HostFile::Alloc();
  ASSERT_NE(file, nullptr);
  // Opens a host file directly, so WriteTextLine can be tested apart from the page writer.
  ASSERT_TRUE(file->Open(Movie("lines.txt"), 2, 2, 1, "QZ7C", "QZ71"));
  const HostString first("first"), second("second"), third("third");
  EXPECT_EQ(WriteTextLine(*file, first, true), WriteOutcome::Written);
  // One allocation during the second line's write fails; that line must be left out entirely, not
  // written in part.
  hostapp::FailAllocationNumber(1);
  EXPECT_EQ(WriteTextLine(*file, second, true), WriteOutcome::NoMemory);
  hostapp::ResetAllocationFaults();
  // The third line is written with false and gets no CR LF, so the file ends in "third" with no
  // line end.
  EXPECT_EQ(WriteTextLine(*file, third, false), WriteOutcome::Written);
  ASSERT_TRUE(file->Close());
  HostFile::Free(file);
  EXPECT_EQ(ReadFileBytes(dir / "lines.txt"), "first\r\nthird");
}

class ByteToHexTest : public HostFixture {};

TEST_F(ByteToHexTest, TwoUpperCaseDigitsOfTheLowByte) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {{0, "00"}, {9, "09"}, {0x7F, "7F"}, {255, "FF"}, {0x1AB, "AB"}, {-1, "FF"}};
  // Only the low 8 bits count, always as two upper-case digits: 0x1AB gives AB, and -1, with all
  // bits set, gives FF.
  for (const Case& c : cases) EXPECT_STREQ(ByteToHex(c.value).CText(), c.text) << c.value;
}

}  // namespace
