/*
 * Builds, on first use, the single table of service families the host gives to plug-ins. Each
 * member is the pointer returned by that family's accessor, and the version field is 7300. Later
 * calls return the same table.
 */
#include "platform/hostapp/ServiceTable.h"

#include "platform/hostapp/Adjacency.h"
#include "platform/hostapp/Bitmaps.h"
#include "platform/hostapp/Containers.h"
#include "platform/hostapp/Dialogs.h"
#include "platform/hostapp/Filenames.h"
#include "platform/hostapp/Files.h"
#include "platform/hostapp/General.h"
#include "platform/hostapp/Resources.h"
#include "platform/hostapp/SceneFamilies.h"
#include "platform/hostapp/Selections.h"
#include "platform/hostapp/Strings.h"
#include "platform/hostapp/Threads.h"

namespace hostapp {

const HostServiceTable& ServiceTable() {
  // A function-local static is initialised exactly once, even with concurrent first calls, and the
  // lambda runs only then.
  static const HostServiceTable table = [] {
    // Value-initialising the table leaves any field not assigned below zero or null.
    HostServiceTable t{};
    t.version = 7300;
    t.general = GeneralFamily();
    t.dialogs = DialogFamily();
    t.resources = ResourceFamily();
    t.strings = StringFamily();
    t.containers = ContainerFamily();
    t.filenames = FilenameFamily();
    t.files = FileFamily();
    t.bitmaps = BitmapFamily();
    t.selections = SelectionFamily();
    t.threads = ThreadFamily();
    t.channels = ChannelFamily();
    t.nodes = NodeFamily();
    t.tags = TagFamily();
    t.objects = ObjectFamily();
    t.documents = DocumentFamily();
    t.materials = MaterialFamily();
    t.textureTags = TextureTagFamily();
    t.views = ViewFamily();
    t.adjacency = AdjacencyFamily();
    return t;
  }();
  return table;
}

}  // namespace hostapp
