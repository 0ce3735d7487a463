#include "plugin/HtmlPage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hostapp/Memory.h"
#include "plugin/ExportSettings.h"
#include "tests/support/HostFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kObjectClass =
    "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"";

// Default settings, a movie film.swf of 320 x 240 on white, in a fresh directory.
class HtmlPageTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    dir = fs::temp_directory_path() /
          ("ravelin-html-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    settings.SetDefaults();
    settings.htmlPage = 1;
    settings.width = 320;
    settings.height = 240;
  }
  void TearDown() override {
    fs::remove_all(dir);
    HostFixture::TearDown();
  }

  HostFilename Movie(const std::string& name) const {
    return HostFilename((dir / name).string().c_str());
  }

  // The page's lines; fails the test when a line does not end with CR LF.
  std::vector<std::string> PageLines(const std::string& page = "film.html") const {
    std::ifstream in(dir / page, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
        break;
      }
      lines.push_back(text.substr(start, end - start));
      EXPECT_EQ(lines.back().find('\n'), std::string::npos) << lines.back();
      start = end + 2;
    }
    return lines;
  }

  fs::path dir;
  ExportSettings settings;
};

TEST_F(HtmlPageTest, DefaultSettingsGiveTheEighteenLines) {
  WriteHtmlPage(settings, Movie("film.swf"));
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
  EXPECT_EQ(PageLines(), expected);
  EXPECT_TRUE(fs::exists(dir / "film.html"));
  EXPECT_FALSE(fs::exists(dir / "film.swf"));  // the page only refers to the movie
}

TEST_F(HtmlPageTest, TheAddressesPointAtThePlayerInstallerAndDownloadPage) {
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
    settings.SetDefaults();
    settings.htmlPage = 1;
    settings.width = 320;
    settings.height = 240;
    c.change(settings);
    WriteHtmlPage(settings, Movie("film.swf"));
    const std::vector<std::string> lines = PageLines();
    ASSERT_EQ(lines.size(), 18u) << c.name;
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
  const Case cases[] = {{FVector(1, 0.5f, 0), 1.0f, "#FF7F00"},
                        {FVector(1, 1, 1), 0.5f, "#7F7F7F"},
                        {FVector(0, 0, 0), 1.0f, "#000000"},
                        {FVector(0.1f, 0.2f, 0.3f), 1.0f, "#19334C"}};
  for (const Case& c : cases) {
    settings.backgroundColour = c.colour;
    settings.backgroundBrightness = c.brightness;
    WriteHtmlPage(settings, Movie("film.swf"));
    const std::vector<std::string> lines = PageLines();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[4], std::string("<BODY bgcolor=\"") + c.text + "\">");
  }
}

TEST_F(HtmlPageTest, ThePageTakesTheMovieNameWithoutItsSuffixAndTheSizeOfTheSettings) {
  settings.width = 1920;
  settings.height = 1080;
  WriteHtmlPage(settings, Movie("clip.mov"));
  const std::vector<std::string> lines = PageLines("clip.html");
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[2], "<TITLE>clip</TITLE>");
  EXPECT_EQ(lines[9], " ID=clip WIDTH=1920 HEIGHT=1080>");
  EXPECT_TRUE(lines[11].starts_with("<EMBED src=\"clip.swf\" ")) << lines[11];
}

TEST_F(HtmlPageTest, ANameThatMeansSomethingInHtmlIsEscaped) {
  WriteHtmlPage(settings, Movie("a&b \"x\" <y> k=v.swf"));
  const std::vector<std::string> lines = PageLines("a&b \"x\" <y> k=v.html");
  ASSERT_EQ(lines.size(), 18u);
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
    const char* page;
    const char* link;
  };
  const Case cases[] = {
      {"film.swf", "film.html", "film.swf"},
      {"my film.swf", "my film.html", "my%20film.swf"},
      {"take#2.swf", "take#2.html", "take%232.swf"},
      {"why?.swf", "why?.html", "why%3F.swf"},
      {"100%.swf", "100%.html", "100%25.swf"},
      {"a:b.swf", "a:b.html", "a%3Ab.swf"},
      {"caf\xC3\xA9.swf", "caf\xC3\xA9.html", "caf%C3%A9.swf"},
      {"v1.2_x-y~.swf", "v1.2_x-y~.html", "v1.2_x-y~.swf"},
  };
  for (const Case& c : cases) {
    WriteHtmlPage(settings, Movie(c.movie));
    const std::vector<std::string> lines = PageLines(c.page);
    ASSERT_EQ(lines.size(), 18u) << c.movie;
    EXPECT_TRUE(lines[10].starts_with(std::string("<PARAM NAME=movie VALUE=\"") + c.link + "\"> "))
        << lines[10];
    EXPECT_TRUE(lines[11].starts_with(std::string("<EMBED src=\"") + c.link + "\" ")) << lines[11];
  }
}

TEST_F(HtmlPageTest, NoPageUnlessTheSettingsAskForOne) {
  settings.htmlPage = 0;
  settings.playerMenu = 1;
  settings.alignH = 10075;
  WriteHtmlPage(settings, Movie("film.swf"));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HtmlPageTest, NoPageWhenTheHostHasNoFileToGive) {
  hostapp::FailAllAllocations();
  const bool written = WriteHtmlPage(settings, Movie("film.swf"));
  hostapp::ResetAllocationFaults();
  EXPECT_FALSE(written);  // a page was asked for and is not there
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HtmlPageTest, ALineWhoseBufferCannotBeAllocatedIsLeftOutWhole) {
  HostFile* file = HostFile::Alloc();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Open(Movie("lines.txt"), 2, 2, 1, "QZ7C", "QZ71"));
  const HostString first("first"), second("second"), third("third");
  WriteTextLine(*file, first, true);
  hostapp::FailAllocationNumber(1);
  WriteTextLine(*file, second, true);
  hostapp::ResetAllocationFaults();
  WriteTextLine(*file, third, false);
  ASSERT_TRUE(file->Close());
  HostFile::Free(file);
  std::ifstream in(dir / "lines.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "first\r\nthird");
}

class ByteToHexTest : public HostFixture {};

TEST_F(ByteToHexTest, TwoUpperCaseDigitsOfTheLowByte) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {{0, "00"}, {9, "09"}, {0x7F, "7F"}, {255, "FF"}, {0x1AB, "AB"}, {-1, "FF"}};
  for (const Case& c : cases) EXPECT_STREQ(ByteToHex(c.value).CText(), c.text) << c.value;
}

}  // namespace
