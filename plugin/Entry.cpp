/*
 * Exports the single C entry point, which passes the message, both data pointers and the path
 * unchanged to PluginMain.
 */
#include <cstdint>

#include "plugin/PluginMain.h"

// The library's one exported symbol.
extern "C" __attribute__((visibility("default"))) std::int32_t qz7_main(std::int32_t message,
                                                                        void* data1, void* data2,
                                                                        const char* path) {
  return PluginMain(message, data1, data2, path);
}
