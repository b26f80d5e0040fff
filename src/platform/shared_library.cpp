/*
 * Opens a library with its undefined symbols resolved at once and its own kept local; after a
 * failed open every lookup gives null.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* soname) : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    const char* why = ::dlerror();
    why_ = why != nullptr ? why : std::string(soname) + ": cannot be loaded";
  }
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr; }
