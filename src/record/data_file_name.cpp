/*
 * Tests and builds data file names as plain strings, without touching the file system.
 */
#include "record/data_file_name.h"

#include "platform/text.h"

// The explicit length 2 keeps the NUL in the searched set; a plain literal would end before it.
bool UsableBaseName(std::string_view baseName) {
  return !baseName.empty() && baseName.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string DataFileName(std::string_view baseName) { return UpperCased(baseName) + ".KV"; }

// A bare ".kv" passes too, though it has no base.
bool HasDataFileExtension(std::string_view name) { return EndsWithIgnoringCase(name, ".kv"); }

std::optional<std::string_view> WhyNoNewFile(std::string_view name) {
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return "holds a character a file name cannot have";
  if (name.starts_with('-')) return "begins with '-', which a command line takes for an option";
  if (name.starts_with('.')) return "begins with '.', which hides a file from the listings";
  return std::nullopt;
}
