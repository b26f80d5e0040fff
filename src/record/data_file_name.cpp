#include "record/data_file_name.h"

#include "platform/text.h"

bool UsableBaseName(std::string_view baseName) {
  return !baseName.empty() && baseName.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string DataFileName(std::string_view baseName) { return UpperCased(baseName) + ".KV"; }

bool HasDataFileExtension(std::string_view name) { return EndsWithIgnoringCase(name, ".kv"); }
