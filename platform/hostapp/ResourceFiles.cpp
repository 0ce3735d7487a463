/*
 * Parses two line-based resource texts: string tables of ID "text" lines, and dialog layouts made
 * of a header, gadget lines, choice entries and group ends. Both go through ForEachLine, which
 * skips blank and # lines, strips a trailing CR, tokenizes each line and hands it to a callback.
 * The first failure stops reading and sets the error as file:line: reason. Results are built aside
 * and moved to the caller only on success, so a failed parse leaves the output untouched.
 */
#include "platform/hostapp/ResourceFiles.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

namespace hostapp {
namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into blank-separated words and quoted texts. False with `why` set on an
// unterminated quote or an unknown escape.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& why) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            why = "unknown escape in a text (only \\\" and \\\\ are known)";
            return false;
          }
          token.text += line[i++];
          continue;
        }
        token.text += d;
      }
      if (!closed) {
        why = "a text has no closing quote";
        return false;
      }
    } else {
      // A bare word ends at a blank or a quote, so abc"x" gives two tokens: abc and a quoted x.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"') {
        token.text += line[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

bool ParseId(const Token& token, std::int32_t& id) {
  // Ids are bare whole numbers from 1 to 2147483647; a quoted "12" is refused.
  if (token.quoted || token.text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(token.text.c_str(), &end, 10);
  // errno catches strtol overflow and *end catches any trailing character, e.g. 12a stops at a and
  // fails.
  if (errno || *end || value < 1 || value > 2147483647L) return false;
  id = static_cast<std::int32_t>(value);
  return true;
}

std::string Place(const std::string& fileName, int line) {
  return fileName + ":" + std::to_string(line) + ": ";
}

// Calls onLine for every line that is not a comment, with its tokens; stops at the first false.
template <typename OnLine>
bool ForEachLine(const std::string& text, const std::string& fileName, std::string& error,
                 OnLine onLine) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Files with CRLF line ends parse like LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<Token> tokens;
    std::string why;
    // Lines are numbered from 1, counting skipped ones, so the place matches the file.
    if (!Tokenize(line, tokens, why) || !onLine(tokens, why)) {
      error = Place(fileName, number) + why;
      return false;
    }
  }
  return true;
}

// One table serves both directions: KindOf maps a word to a kind, and GadgetKindName maps a kind
// back to its word.
const std::pair<const char*, GadgetKind> kKinds[] = {
    {"group", GadgetKind::Group},   {"buttons", GadgetKind::Buttons},
    {"button", GadgetKind::Button}, {"int", GadgetKind::Int},
    {"angle", GadgetKind::Angle},   {"percent", GadgetKind::Percent},
    {"text", GadgetKind::Text},     {"check", GadgetKind::Check},
    {"choice", GadgetKind::Choice}, {"colour", GadgetKind::Colour},
};

bool KindOf(const std::string& name, GadgetKind& kind) {
  for (const auto& [text, value] : kKinds) {
    if (name == text) {
      kind = value;
      return true;
    }
  }
  return false;
}

// "ID "text"" as the two tokens from `at`.
bool IdAndText(const std::vector<Token>& tokens, std::size_t at, std::int32_t& id,
               std::string& text, std::string& why) {
  // The line must end after the text, e.g. the tokens 1 "Ok" extra fail.
  if (tokens.size() != at + 2 || !ParseId(tokens[at], id) || !tokens[at + 1].quoted) {
    why = "expected an id (a whole number from 1) and a text in double quotes";
    return false;
  }
  text = tokens[at + 1].text;
  return true;
}

}  // namespace

const char* GadgetKindName(GadgetKind kind) {
  for (const auto& [text, value] : kKinds) {
    if (value == kind) return text;
  }
  // For a kind not in kKinds.
  return "?";
}

bool ParseStringTable(const std::string& text, const std::string& fileName,
                      std::map<std::int32_t, std::string>& strings, std::string& error) {
  std::map<std::int32_t, std::string> read;
  const bool ok = ForEachLine(text, fileName, error, [&](const auto& tokens, std::string& why) {
    std::int32_t id = 0;
    std::string value;
    if (!IdAndText(tokens, 0, id, value, why)) return false;
    // emplace keeps the first value, so a duplicate id fails rather than overwriting it.
    if (!read.emplace(id, value).second) {
      why = "string " + std::to_string(id) + " is given twice";
      return false;
    }
    return true;
  });
  if (ok) strings = std::move(read);
  return ok;
}

bool ParseDialogLayout(const std::string& text, const std::string& fileName, DialogLayout& layout,
                       std::string& error) {
  DialogLayout read;
  bool haveHeader = false;
  std::vector<std::int32_t> groups;  // the open groups, innermost last
  std::set<std::int32_t> ids;
  const bool ok = ForEachLine(text, fileName, error, [&](const auto& tokens, std::string& why) {
    // A quoted first token gives an empty word, which matches no keyword and fails as an unknown
    // kind.
    const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
    if (!haveHeader) {
      if (word != "dialog") {
        why = "a layout starts with: dialog ID \"title\"";
        return false;
      }
      haveHeader = true;
      // Only the first non-comment line is the header; a later dialog line is read as a gadget
      // word and fails.
      return IdAndText(tokens, 1, read.id, read.title, why);
    }
    if (word == "end") {
      if (tokens.size() != 1 || groups.empty()) {
        why = "\"end\" without an open group";
        return false;
      }
      groups.pop_back();
      return true;
    }
    if (word == "entry") {
      // Entries are not gadgets, so after entries the last gadget is still the choice; entry ids
      // need only differ within that choice, apart from gadget ids.
      if (read.gadgets.empty() || read.gadgets.back().kind != GadgetKind::Choice) {
        why = "an entry must follow a choice or another entry";
        return false;
      }
      LayoutEntry entry;
      if (!IdAndText(tokens, 1, entry.id, entry.label, why)) return false;
      for (const auto& other : read.gadgets.back().entries) {
        if (other.id == entry.id) {
          why = "entry " + std::to_string(entry.id) + " is given twice in this choice";
          return false;
        }
      }
      read.gadgets.back().entries.push_back(std::move(entry));
      return true;
    }
    LayoutGadget gadget;
    if (!KindOf(word, gadget.kind)) {
      why = "unknown gadget kind \"" + tokens[0].text + "\"";
      return false;
    }
    if (!IdAndText(tokens, 1, gadget.id, gadget.label, why)) return false;
    // Gadget ids, groups included, are unique across the whole layout.
    if (!ids.insert(gadget.id).second) {
      why = "gadget " + std::to_string(gadget.id) + " is given twice";
      return false;
    }
    // 0 means top level; a group belongs to the group that was open before it.
    gadget.group = groups.empty() ? 0 : groups.back();
    // Opened after its own group was taken, so later gadgets nest in it until the matching end.
    if (gadget.kind == GadgetKind::Group) groups.push_back(gadget.id);
    read.gadgets.push_back(std::move(gadget));
    return true;
  });
  if (!ok) return false;
  // The text held only blank and comment lines, so the callback never ran.
  if (!haveHeader) {
    error = fileName + ": the layout is empty";
    return false;
  }
  // Every group needs an end; the innermost one still open is reported.
  if (!groups.empty()) {
    error = fileName + ": group " + std::to_string(groups.back()) + " has no \"end\"";
    return false;
  }
  layout = std::move(read);
  return true;
}

}  // namespace hostapp
