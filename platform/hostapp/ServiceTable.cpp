#include "platform/hostapp/ServiceTable.h"

#include "platform/hostapp/General.h"

namespace hostapp {

const HostServiceTable& ServiceTable() {
  static const HostServiceTable table = [] {
    HostServiceTable t{};
    t.version = 7300;
    t.general = GeneralFamily();
    return t;
  }();
  return table;
}

}  // namespace hostapp
