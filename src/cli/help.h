#pragma once
// What --help and --version write. The options' lines of --help come from the
// options table; the usage, the notes and the examples around them are here.

#include <string>
#include <string_view>

std::string HelpText();
std::string_view VersionText();
