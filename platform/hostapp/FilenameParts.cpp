/*
 * Splits and joins '/'-separated paths purely as strings. FromCurrentDirectory alone consults the
 * system, for the current directory, to make a relative path absolute.
 */
#include "platform/hostapp/FilenameParts.h"

#include <filesystem>
#include <sstream>

namespace hostapp {
namespace {

// Where the suffix's dot sits, or npos.
std::size_t SuffixDot(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot at the start of the file part, or one in the directory part, is no suffix. "/a.b/c" has
  // its dot at 2 and its file part starting at 5, so it has no suffix.
  if (dot == std::string::npos || dot <= fileStart) return std::string::npos;
  return dot;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A bare name such as "c" has no directory and gives "".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutSuffix(const std::string& path) {
  const std::size_t dot = SuffixDot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // No second slash is added when a already ends in '/'.
  return a.back() == '/' ? a + b : a + "/" + b;
}

std::string TemporaryNamePrefix(const std::string& path) {
  constexpr std::size_t kNameChars = 100;
  return "." + FileOf(path).substr(0, kNameChars) + ".";
}

std::string FromCurrentDirectory(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::error_code error;
  std::string absolute = std::filesystem::current_path(error).string();
  // Any failure to read the current directory gives "", never a partial path.
  if (error || absolute.empty()) return "";
  std::stringstream parts(path);
  std::string part;
  // Empty parts (from "//") and "." are skipped. With current directory "/home/u", "./x//y/"
  // becomes "/home/u/x/y/".
  while (std::getline(parts, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (absolute.back() != '/') absolute += '/';
    absolute += part;
  }
  if (path.back() == '/' && absolute.back() != '/') absolute += '/';
  return absolute;
}

}  // namespace hostapp
