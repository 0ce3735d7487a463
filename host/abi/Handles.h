#pragma once
// Opaque handles of the host's objects. The host defines these types; the plug-in only passes
// pointers to them through the service table.

struct HostStringData;
struct HostFilenameData;
struct HostContainerData;
struct HostBitmapData;
struct HostFileData;
struct HostSelectionData;
struct HostThreadData;
struct HostResourceData;
struct HostDialogData;
struct HostDocumentData;
struct HostNodeData;       // objects, tags and materials: every node of a document's lists
struct HostViewData;
struct HostAdjacencyData;
