#pragma once
// A copy of the program that any user can run, for the tests that run it as
// another user: the build tree may lie below a directory closed to others
// (root's home), which no permission of the binary itself opens.

#include <string>

// The copy's path, made on first use in a fresh directory of mode 0755 in the
// temporary directory and removed at exit; empty when it cannot be made.
const std::string& BinaryForAnyUser();
