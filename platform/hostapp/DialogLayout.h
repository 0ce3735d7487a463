#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A dialog layout as the resource files describe it: the gadgets in file order, each with its
// kind, its label, the group it sits in and, for a choice, its entries.
namespace hostapp {

enum class GadgetKind { Group, Buttons, Button, Int, Angle, Percent, Text, Check, Choice, Colour };

struct LayoutEntry {
  std::int32_t id = 0;
  std::string label;
};

struct LayoutGadget {
  GadgetKind kind = GadgetKind::Group;
  std::int32_t id = 0;
  std::string label;
  std::int32_t group = 0;  // the enclosing group's id; 0 at the top
  std::vector<LayoutEntry> entries;
};

struct DialogLayout {
  std::int32_t id = 0;
  std::string title;
  std::vector<LayoutGadget> gadgets;
};

// The kind's name in the layout files ("int", "choice", ...).
const char* GadgetKindName(GadgetKind kind);

}  // namespace hostapp
