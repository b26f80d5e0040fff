#pragma once
// The list of the data files of a directory, as File Directory shows them.

#include <string>
#include <vector>

#include "platform/result.h"

// The data files of directory as File Directory shows them: regular files (a
// link counts as what it leads to), not hidden, whose name is a base of 1 to
// 8 characters and ".kv" in any case, in File Directory's order
// (LessIgnoringCase). NotFound, with the directory and errno, when it cannot
// be opened or listed.
Result<std::vector<std::string>> DataFileNames(const std::string& directory);
