#pragma once
#include <string>

// The parts of a path with '/' between its components. The suffix is what follows the last dot
// of the file part, unless that dot opens the file part (".profile" has no suffix).
namespace hostapp {

std::string DirectoryOf(const std::string& path);   // "/a/b/c" gives "/a/b", "/c" gives "/"
std::string FileOf(const std::string& path);        // "/a/b/c" gives "c", "/a/b/" gives ""
std::string WithoutSuffix(const std::string& path);
// a and b with one '/' between them; either alone when the other is empty.
std::string JoinPath(const std::string& a, const std::string& b);
// How the name of a temporary file written in place of `path` begins: "." and at most 100
// characters of the file part and ".", so that the name stays one the system allows.
std::string TemporaryNamePrefix(const std::string& path);
// A relative path from the current directory, as every command-line tool takes one. "."
// components are dropped, ".." ones kept, since a link before them decides where they lead; an
// absolute path is given back as it is. Empty when the current directory cannot be had.
std::string FromCurrentDirectory(const std::string& path);

}  // namespace hostapp
