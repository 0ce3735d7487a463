#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/hostapp/DialogLayout.h"

// Readers of the plug-in's resource files. Both formats are line based: blank lines and lines
// starting with "#" are comments, texts are in double quotes with \" and \\ as escapes.
//   string table:   ID "text"
//   dialog layout:  dialog ID "title", then KIND ID "label" per gadget, "end" closing a group,
//                   entry ID "label" lines after a choice.
// A reader answers false with `error` naming the line and what is wrong, and fills nothing.
namespace hostapp {

bool ParseStringTable(const std::string& text, const std::string& fileName,
                      std::map<std::int32_t, std::string>& strings, std::string& error);

bool ParseDialogLayout(const std::string& text, const std::string& fileName, DialogLayout& layout,
                       std::string& error);

}  // namespace hostapp
