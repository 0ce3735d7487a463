/*
 * Turns the arguments of the ravelin command into a CommandLine: one scene file, the switches, a
 * plug-in path and a list of GadgetChanges that set the export dialog's gadgets as a user would.
 * One table maps each settings option to a gadget, a change kind and a reader that checks the
 * value and stores it in the change. The parser looks each argument up there and in the switch
 * table, then checks the frame range. It then stably sorts the changes so that render settings and
 * the size preset come first. The same table also writes the option part of the help text.
 */
#include "platform/hostapp/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <sstream>

#include "platform/hostapp/FilenameParts.h"
#include "plugin/SettingFields.h"

namespace hostapp {
namespace {

using Kind = GadgetChange::Kind;

// A word the user may type and the gadget value it stands for.
struct Name {
  const char* name;
  std::int32_t value;
};

const Name kStyles[] = {
    {"wire-frame", 10037},        {"hidden-lines", 10039},           {"lines-by-colour", 10041},
    {"filled", 10043},            {"cartoon-quantized", 10044},      {"cartoon-snapped-normals", 10045},
    {"cartoon-two-tone", 10046},
};
const Name kFaces[] = {{"front", 10048}, {"flipped", 10049}};
const Name kQualities[] = {{"low", 10065},  {"autolow", 10066}, {"autohigh", 10067},
                           {"high", 10068}, {"best", 10069}};
const Name kWindowModes[] = {{"window", 10071}, {"opaque", 10072}, {"transparent", 10073}};
const Name kAlignH[] = {{"left", 10075}, {"none", 10076}, {"right", 10077}};
const Name kAlignV[] = {{"top", 10079}, {"none", 10080}, {"bottom", 10081}};
// Taken by name only: the size preset's reader is built without numbersToo.
const Name kSizePresets[] = {
    {"160x120", 10015},   {"320x240", 10016},   {"384x288", 10017},  {"480x360", 10018},
    {"640x480", 10019},   {"720x486", 10020},   {"756x480", 10021},  {"768x576", 10022},
    {"720x576", 10023},   {"800x600", 10024},   {"1024x768", 10025}, {"1280x1024", 10026},
    {"1280x720", 10027},  {"1920x1080", 10028}, {"2000x1125", 10029}, {"2048x1366", 10030},
    {"2048x1536", 10031}, {"1248x384", 10032},  {"2048x768", 10033},
};

// Names in table order joined by ", "; kFaces gives "front, flipped".
template <std::size_t N>
std::string NameList(const Name (&names)[N]) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + std::string(n.name);
  return list;
}

// A whole 32-bit decimal and nothing else: "12" passes; " 12", "+12", "12x" and "3000000000" fail.
bool ParseInt(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// strtod would skip leading blanks, so they are refused here; trailing text is caught by *end, and
// "inf" or "nan" by isfinite.
bool ParseReal(const std::string& text, double& value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // A number too small for a double reads as the nearest one it has (0 or a denormal): that is
  // the number meant. One too large for it is refused.
  const bool underflow = errno == ERANGE && std::fabs(value) <= 1.0;
  // So "1e-400" reads as about 0 and passes, while "1e400" sets ERANGE with a huge value and
  // fails.
  return (errno == 0 || underflow) && *end == '\0' && std::isfinite(value);
}

// Either case; -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "R,G,B" with channels 0 to 1.
bool ParseColour(const std::string& text, float rgb[3]) {
  // Each pair is one byte scaled to 0..1: "#FF8000" gives 1, about 0.502 and 0.
  if (text.size() == 7 && text[0] == '#') {
    for (int i = 0; i < 3; ++i) {
      const int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
      if (hi < 0 || lo < 0) return false;
      rgb[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return true;
  }
  // Otherwise three comma-separated reals in 0..1 are needed. A fourth part, an empty part such as
  // in "1,,0", or a part out of range fails at once.
  std::stringstream parts(text);
  std::string part;
  int count = 0;
  float read[3] = {0, 0, 0};
  while (std::getline(parts, part, ',')) {
    double channel = 0.0;
    if (count == 3 || !ParseReal(part, channel) || channel < 0.0 || channel > 1.0) return false;
    read[count++] = static_cast<float>(channel);
  }
  // getline drops a final empty part, so "1,0,0," would count three; the last-character test
  // refuses it. count is tested first, so an empty text never reaches back(). rgb is only written
  // once all three are good.
  if (count != 3 || text.back() == ',') return false;
  std::copy(read, read + 3, rgb);
  return true;
}

// A settings option: each becomes one GadgetChange of its kind for its gadget.
struct Option {
  const char* name;
  const char* argument;  // null: a switch without a value
  std::string help;
  // Reads the value into the change (kind, gadget and option are set); an error text or "".
  std::function<std::string(const std::string& value, GadgetChange& change)> read;
  Kind kind;
  // Gadgets are shared: --outlines and --no-outlines differ only in the flag, --background and
  // --background-brightness in kind.
  std::int32_t gadget;
};

// Readers of the option kinds.
// A setting of the export's table whose range an export refuses to leave: the table's range
// and the words every message about it uses.
std::function<std::string(const std::string&, GadgetChange&)> SettingNumber(std::int32_t gadget) {
  // The range comes from the export's settings table, so the command line and the dialog refuse
  // the same values.
  const SettingField& field = *SettingOfGadget(gadget);
  return [&field](const std::string& value, GadgetChange& change) -> std::string {
    if (ParseInt(value, change.intValue) && change.intValue >= field.min && change.intValue <= field.max) return "";
    // A value that is no number and one out of range get the same message: the range as
    // FormatSettingRange writes it.
    char range[80];
    FormatSettingRange(field, range, sizeof range);
    return range;
  };
}

// Help for such a setting, e.g. "movie width in pixels, MIN to MAX" with the table's bounds.
std::string RangeHelp(const char* what, std::int32_t gadget) {
  const SettingField& field = *SettingOfGadget(gadget);
  return std::string(what) + ", " + std::to_string(field.min) + " to " + std::to_string(field.max);
}

// Any 32-bit whole number; --line-width uses it, since its help says out-of-range widths are taken
// as the nearest bound.
std::function<std::string(const std::string&, GadgetChange&)> AnyWholeNumber() {
  return [](const std::string& value, GadgetChange& change) -> std::string {
    return ParseInt(value, change.intValue) ? "" : "must be a whole number";
  };
}

// With numbersToo a name's gadget value is accepted as well, so for kStyles "filled" and its
// number make the same change; without it only the names count.
template <std::size_t N>
std::function<std::string(const std::string&, GadgetChange&)> OneOf(const Name (&names)[N],
                                                                    bool numbersToo = false) {
  return [&names, numbersToo](const std::string& value, GadgetChange& change) -> std::string {
    for (const auto& n : names) {
      std::int32_t number = 0;
      if (value == n.name || (numbersToo && ParseInt(value, number) && number == n.value)) {
        change.intValue = n.value;
        return "";
      }
    }
    return "must be one of " + NameList(names) + (numbersToo ? " (or its number)" : "");
  };
}

// what is the whole error message and is kept as a pointer, so it must outlive the reader; the
// calls here pass literals.
std::function<std::string(const std::string&, GadgetChange&)> RealIn(double min, double max,
                                                                     const char* what) {
  return [min, max, what](const std::string& value, GadgetChange& change) -> std::string {
    if (!ParseReal(value, change.real) || change.real < min || change.real > max) return what;
    return "";
  };
}

// A folder ("." or "out/..", or one that exists) is given as one, with a trailing slash: the
// dialog then names the movie after the scene inside it, rather than taking the last part of
// the folder's name as the movie's name.
std::string ReadOutput(const std::string& value, GadgetChange& change) {
  std::string text = value;
  const std::filesystem::path path(value);
  const std::string last = path.filename().string();
  std::error_code error;
  // With an error_code, is_directory answers false instead of throwing when the path cannot be
  // checked.
  const bool folder = last == "." || last == ".." || std::filesystem::is_directory(path, error);
  // E.g. "out" naming an existing folder becomes "out/"; "movie.swf" and "out/" stay as given.
  if (folder && !value.empty() && value.back() != '/') text += '/';
  change.text = FromCurrentDirectory(text);
  // An empty result for a non-empty path is read as the current directory being gone; an empty
  // value gives an empty path and no error.
  if (!text.empty() && change.text.empty()) return "cannot be found from the current directory, which is gone";
  return "";
}

std::string ReadColour(const std::string& value, GadgetChange& change) {
  return ParseColour(value, change.rgb) ? "" : "must be a colour, #RRGGBB or R,G,B with channels 0 to 1";
}

// Two neighbouring faces meet at an angle from 0 to 180 degrees: a crease angle outside that
// would make every edge a crease, or none, which no user means.
constexpr double kMaxCreaseDegrees = 180.0;

std::string ReadDegrees(const std::string& value, GadgetChange& change) {
  return ParseReal(value, change.real) && change.real >= 0.0 && change.real <= kMaxCreaseDegrees
             ? ""
             : "must be a number of degrees from 0 to 180";
}

// Built once, on first use. The table's order is the help's order. Options with a null argument
// also have a null reader, which MakeChange never calls for them.
const std::vector<Option>& Options() {
  static const std::vector<Option> options = {
      {"--take-render-settings", nullptr,
       "take frame range, frame rate, size and output file from the scene's render settings "
       "(applied before every other option)", nullptr, Kind::Press, 10009},
      {"--first-frame", "N", "first frame of the range, counted at the scene's frame rate (without it or a "
       "stored one, the scene's start)",
       AnyWholeNumber(), Kind::Int, 10010},
      {"--last-frame", "N", "last frame of the range, counted at the scene's frame rate (without it or a "
       "stored one, the scene's end)",
       AnyWholeNumber(), Kind::Int, 10011},
      {"--fps", "N", RangeHelp("movie frames per second", 10034), SettingNumber(10034), Kind::Int, 10034},
      {"--size-preset", "WxH", "movie size from a preset (applied before --width and --height): "
       + NameList(kSizePresets), OneOf(kSizePresets), Kind::Choice, 10014},
      {"--width", "N", RangeHelp("movie width in pixels", 10012), SettingNumber(10012), Kind::Int, 10012},
      {"--height", "N", RangeHelp("movie height in pixels", 10013), SettingNumber(10013), Kind::Int, 10013},
      {"--output", "PATH", "the movie file (the suffix becomes .swf), or a folder for a movie named "
       "after the scene; a relative path starts from the current directory; without it the file is "
       "asked for", ReadOutput, Kind::Text, 10051},
      {"--style", "NAME", "render style: " + NameList(kStyles), OneOf(kStyles, true),
       Kind::Choice, 10035},
      {"--faces", "NAME", "faces turned away: front (dropped) or flipped (kept and flipped, so that wire-frame "
       "also draws the hidden edges of a closed object) (in the polygon styles)",
       OneOf(kFaces), Kind::Choice, 10047},
      {"--background", "COLOUR", "background colour, #RRGGBB or R,G,B (0 to 1)", ReadColour,
       Kind::Colour, 10054},
      {"--background-brightness", "B", "brightness of the background colour, 0 to 1",
       RealIn(0.0, 1.0, "must be a number from 0 to 1"), Kind::Brightness, 10054},
      {"--outlines", nullptr, "draw outlines: where faces pass through each other in hidden-lines, "
       "the areas' outlines in filled, silhouettes and borders in the cartoon styles (in hidden-lines, "
       "filled and the cartoon styles)", nullptr, Kind::Check, 10055},
      {"--no-outlines", nullptr, "draw no outlines (in hidden-lines, filled and the cartoon styles)", nullptr,
       Kind::Check, 10055},
      {"--creases", nullptr, "draw crease lines (in lines-by-colour, filled and the cartoon styles)", nullptr,
       Kind::Check, 10056},
      {"--no-creases", nullptr, "draw no crease lines (in lines-by-colour, filled and the cartoon styles)",
       nullptr, Kind::Check, 10056},
      {"--crease-angle", "DEGREES", "angle between neighbouring faces, 0 to 180, above which their "
       "edge is a crease (in lines-by-colour, filled and the cartoon styles)", ReadDegrees, Kind::Angle, 10057},
      {"--line-width", "N", RangeHelp("line width in pixels", 10058) + "; values outside are taken as " +
       std::to_string(SettingOfGadget(10058)->min) + " or " + std::to_string(SettingOfGadget(10058)->max) +
       " (in the polygon styles; the cartoon styles draw lines one pixel wide)",
       AnyWholeNumber(), Kind::Int, 10058},
      {"--line-colour", "COLOUR", "line colour, #RRGGBB or R,G,B (0 to 1)", ReadColour,
       Kind::Colour, 10059},
      {"--line-brightness", "B", "brightness of the line colour, 0 to 1",
       RealIn(0.0, 1.0, "must be a number from 0 to 1"), Kind::Brightness, 10059},
      {"--line-transparency", "PERCENT", "line transparency, 0 (opaque) to 100",
       RealIn(0.0, 100.0, "must be a percentage from 0 to 100"), Kind::Percent, 10060},
      {"--html", nullptr, "also write an HTML page that embeds the movie", nullptr, Kind::Check,
       10052},
      {"--no-html", nullptr, "write no HTML page", nullptr, Kind::Check, 10052},
      {"--player-menu", nullptr, "page: the player's menu on", nullptr, Kind::Check, 10061},
      {"--no-player-menu", nullptr, "page: the player's menu off", nullptr, Kind::Check, 10061},
      {"--loop", nullptr, "page: the player loops the movie", nullptr, Kind::Check, 10062},
      {"--no-loop", nullptr, "page: the player plays the movie once", nullptr, Kind::Check, 10062},
      {"--play", nullptr, "page: the player starts at once", nullptr, Kind::Check, 10063},
      {"--no-play", nullptr, "page: the player waits to be started", nullptr, Kind::Check, 10063},
      {"--quality", "NAME", "page: player quality, " + NameList(kQualities), OneOf(kQualities),
       Kind::Choice, 10064},
      {"--window-mode", "NAME", "page: player window mode, " + NameList(kWindowModes),
       OneOf(kWindowModes), Kind::Choice, 10070},
      {"--align-h", "NAME", "page: horizontal alignment, " + NameList(kAlignH), OneOf(kAlignH),
       Kind::Choice, 10074},
      {"--align-v", "NAME", "page: vertical alignment, " + NameList(kAlignV), OneOf(kAlignV),
       Kind::Choice, 10078},
  };
  return options;
}

// The order the dialog gets the changes in: render settings, then the size preset, then the
// rest as given, so that explicit values win over both.
int Rank(const GadgetChange& change) {
  // 10009 is --take-render-settings and 10014 is --size-preset in the table above.
  if (change.gadget == 10009) return 0;
  if (change.gadget == 10014) return 1;
  return 2;
}

// The settings option named argument, or null.
const Option* FindOption(const std::string& argument) {
  // Exact match on the name, after any "=value" has been cut off by the caller.
  const auto& options = Options();
  const auto option = std::find_if(options.begin(), options.end(),
                                   [&](const Option& o) { return argument == o.name; });
  return option == options.end() ? nullptr : &*option;
}

// The options that are no gadget's and take no value, each with the flag it sets.
struct Switch {
  const char* name;
  bool CommandLine::*flag;
};
// A switch sets its CommandLine flag through the member pointer and makes no change for the
// dialog.
constexpr Switch kSwitches[] = {
    {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},
    {"--version", &CommandLine::version},
    {"--overwrite", &CommandLine::overwrite},
    {"--save-as-offered", &CommandLine::saveAsOffered},
    {"--save-settings", &CommandLine::saveSettings},
};

// The switch named argument, or null.
const Switch* FindSwitch(const std::string& argument) {
  for (const Switch& s : kSwitches) {
    if (argument == s.name) return &s;
  }
  return nullptr;
}

// The dialog's change that option, given as argument with value (unused by a switch), asks
// for; false with the error when the value does not fit.
bool MakeChange(const Option& option, const std::string& argument, const std::string& value,
                GadgetChange& change, std::string& error) {
  change.kind = option.kind;
  change.gadget = option.gadget;
  change.option = option.name;
  // Any name starting with "--no-" clears the flag and any other sets it: --html gives true,
  // --no-html false.
  if (option.kind == Kind::Check) change.flag = argument.rfind("--no-", 0) != 0;
  if (option.argument) {
    // The reader may have written into change before failing; the parse then fails as a whole, so
    // that change is never used.
    const std::string why = option.read(value, change);
    if (!why.empty()) {
      error = argument + ": " + why + " (got '" + value + "')";
      return false;
    }
  }
  return true;
}

// A range that ends before it starts has no frames; given as options it is a slip.
bool CheckFrameRange(const std::vector<GadgetChange>& changes, std::string& error) {
  // Each pointer ends on the last change for its gadget: with --first-frame 5 --first-frame 20
  // --last-frame 10, the range 20 to 10 is refused.
  const GadgetChange* firstFrame = nullptr;
  const GadgetChange* lastFrame = nullptr;
  for (const GadgetChange& change : changes) {
    if (change.gadget == 10010) firstFrame = &change;
    if (change.gadget == 10011) lastFrame = &change;
  }
  // Only checked when both ends are given; a single end is not compared with the scene's range.
  if (firstFrame && lastFrame && lastFrame->intValue < firstFrame->intValue) {
    error = "--last-frame: must not come before --first-frame " + std::to_string(firstFrame->intValue) +
            " (got '" + std::to_string(lastFrame->intValue) + "')";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& result,
                      std::string& error) {
  // Parsed into a local copy that reaches result only on success, so a failed parse leaves result
  // as it was.
  CommandLine read;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Only the first "--" ends the options; every later argument, a second "--" or "-x" too,
    // counts as the scene.
    if (arguments[i] == "--" && !optionsEnded) {
      optionsEnded = true;
      continue;
    }
    // A lone "-" starts with "-" and so is taken as an option, which then fails as unknown.
    if (optionsEnded || arguments[i].rfind("-", 0) != 0) {
      if (!read.scene.empty()) {
        error = arguments[i] + ": only one scene file can be exported (the first was " + read.scene + ")";
        return false;
      }
      read.scene = arguments[i];
      continue;
    }
    // "--name=value" is "--name value", for every option that takes a value.
    const std::size_t equals = arguments[i].rfind("--", 0) == 0 ? arguments[i].find('=') : std::string::npos;
    const std::string argument = arguments[i].substr(0, equals);
    const bool attached = equals != std::string::npos;
    // The next argument is taken as the value whatever it looks like: "--output --html" names a
    // file called --html.
    auto needValue = [&](std::string& value) {
      if (attached) {
        value = arguments[i].substr(equals + 1);
        return true;
      }
      if (i + 1 >= arguments.size()) {
        error = argument + ": needs a value";
        return false;
      }
      value = arguments[++i];
      return true;
    };
    const Option* option = FindOption(argument);
    const Switch* flag = FindSwitch(argument);
    const bool takesValue = argument == "--plugin" || (option && option->argument);
    // An '=' on a switch or valueless option is an error here; on an unknown name it falls through
    // to the unknown-option error below.
    if (attached && !takesValue && (option || flag)) {
      error = argument + ": takes no value (got '" + arguments[i] + "')";
      return false;
    }
    if (flag) {
      read.*(flag->flag) = true;
      continue;
    }
    // --plugin is in neither table; a later one replaces an earlier one.
    if (argument == "--plugin") {
      if (!needValue(read.plugin)) return false;
      continue;
    }
    if (!option) {
      error = argument + ": unknown option (see ravelin --help)";
      return false;
    }
    std::string value;
    // Options without an argument, the Check and Press kinds, reach MakeChange with an empty
    // value.
    if (option->argument && !needValue(value)) return false;
    GadgetChange change;
    if (!MakeChange(*option, argument, value, change, error)) return false;
    read.changes.push_back(std::move(change));
  }
  // Checked in command-line order before sorting, and on the explicit --first-frame and
  // --last-frame only.
  if (!CheckFrameRange(read.changes, error)) return false;
  // The stable sort keeps the given order within a rank: "--width 800 --size-preset 640x480"
  // becomes preset then width, so the width 800 wins.
  std::stable_sort(read.changes.begin(), read.changes.end(),
                   [](const GadgetChange& a, const GadgetChange& b) { return Rank(a) < Rank(b); });
  result = std::move(read);
  return true;
}

// RAVELIN_VERSION comes from outside this file and must be text that the + can append.
std::string VersionText() { return std::string("ravelin ") + RAVELIN_VERSION + "\n"; }

std::string CommandLineHelp() {
  std::string text =
      "usage: ravelin SCENE [options]\n"
      "Exports the animated scene of SCENE as a SWF movie through the Ravelin plug-in. The\n"
      "export starts from the settings stored in the scene (or the defaults); the options\n"
      "change them as the export dialog's gadgets would. Ctrl-C cancels the export: the frames\n"
      "made whole so far are still written. Every option that takes a value takes it as the\n"
      "next argument or after an equals sign: --output movie.swf or --output=movie.swf.\n\n"
      "Export settings:\n";
  // The option in a column of its own, its meaning wrapped beside it.
  constexpr std::size_t kColumn = 32, kWidth = 96;
  // The left part is padded to column 32, or, when it reaches that column, the help begins on the
  // next line indented to it. Words are then packed so no line passes 96 characters, except a
  // single word too long for any line.
  auto line = [&](const std::string& left, const std::string& help) {
    std::string out = "  " + left;
    if (out.size() < kColumn) out.resize(kColumn, ' ');
    else out += "\n" + std::string(kColumn, ' ');
    std::size_t used = kColumn;
    std::istringstream words(help);
    std::string word;
    bool first = true;
    while (words >> word) {
      // At used 90, a 6-letter word would end at 97 and wraps; a 5-letter one ends at 96 and fits.
      if (!first && used + 1 + word.size() > kWidth) {
        out += "\n" + std::string(kColumn, ' ');
        used = kColumn;
        first = true;
      }
      if (!first) {
        out += ' ';
        ++used;
      }
      out += word;
      used += word.size();
      first = false;
    }
    text += out + "\n";
  };
  // Each settings option with its argument word, e.g. "--fps N", in table order.
  for (const auto& option : Options()) {
    line(std::string(option.name) + (option.argument ? " " + std::string(option.argument) : ""),
         option.help);
  }
  // The switches and --plugin are described by hand, so this text must follow kSwitches and the
  // parser.
  text += "\nQuestions and the rest:\n";
  line("--overwrite", "replace an existing movie file or HTML page without asking, read-only ones too");
  line("--save-as-offered", "without --output, save the movie under the name offered (the "
       "scene's render output or its own name)");
  line("--save-settings", "store the export settings back into the scene file");
  line("--plugin PATH", "the plug-in library (default: RavelinR2M.vbm beside ravelin)");
  line("-h, --help", "this text");
  line("--version", "the version of ravelin");
  text += "\nOn a terminal, an existing movie file and a missing output file are asked about;\n"
          "otherwise the options above answer (default: no overwrite, no file chosen). Ctrl-C\n"
          "at a question cancels the export before it starts: nothing is written (status 130).\n"
          "\nExit status:\n"
          "  0    the movie (and the HTML page, when asked for) was written whole\n"
          "  1    no movie was written, the movie was cut short, or the HTML page was not written\n"
          "  2    the command line is wrong\n"
          "  3    the scene file or the plug-in could not be loaded\n"
          "  130  the export was cancelled with Ctrl-C: the movie holds only the frames made until then\n";
  return text;
}

}  // namespace hostapp
