#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The options of `ravelin SCENE [options]`: each names what an export-dialog gadget means and
// becomes a change the command line makes to that gadget, as a user would.
namespace hostapp {

struct GadgetChange {
  enum class Kind { Int, Choice, Check, Text, Angle, Percent, Colour, Brightness, Press };
  Kind kind = Kind::Int;
  std::int32_t gadget = 0;
  std::int32_t intValue = 0;  // Int, Choice
  bool flag = false;          // Check
  std::string text;           // Text
  double real = 0.0;          // Angle (degrees), Percent (0..100), Brightness (0..1)
  float rgb[3] = {0.0f, 0.0f, 0.0f};  // Colour
  std::string option;         // the option it came from, for messages
};

// How a question of the export is answered when there is no terminal to ask.
struct CommandLine {
  std::string scene;                  // empty when none was given
  std::string plugin;                 // empty: the library beside the executable
  bool help = false;
  bool version = false;
  bool overwrite = false;             // replace an existing movie without asking
  bool saveAsOffered = false;         // take the name the file-select dialog offers
  bool saveSettings = false;          // store the export settings back into the scene file
  std::vector<GadgetChange> changes;  // render settings first, then the size preset, then the rest
};

// Reads the arguments after the program name. "--" ends the options: what follows is the scene
// even when it starts with "-". False with `error` saying which option is wrong and why;
// nothing has been done then.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& result,
                      std::string& error);

// The text of --help: every option with its meaning.
std::string CommandLineHelp();

// The text of --version.
std::string VersionText();

}  // namespace hostapp
