#include "imports/zip_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Each call by its name in its library, as the linker would bind it.
template <typename Call>
bool Bind(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(::dlsym(library, name));
  return call != nullptr;
}

struct Loaded {
  ZipLibrary Library{};
  bool Ok = false;
  std::string Why;
};

Loaded Load() {
  Loaded loaded;
  // The sonames the build found; never closed, as the process may read an
  // archive at any time.
  void* zip = ::dlopen(KESTROVA_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
  void* z = zip != nullptr ? ::dlopen(KESTROVA_ZLIB_SONAME, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (zip == nullptr || z == nullptr) {
    const char* why = ::dlerror();
    loaded.Why = why != nullptr ? why : "cannot be loaded";
    return loaded;
  }
  ZipLibrary& l = loaded.Library;
  loaded.Ok = Bind(zip, "zip_open", l.Open) && Bind(zip, "zip_discard", l.Discard) &&
              Bind(zip, "zip_get_num_entries", l.EntryCount) && Bind(zip, "zip_stat_init", l.StatInit) &&
              Bind(zip, "zip_stat_index", l.StatIndex) && Bind(zip, "zip_strerror", l.ArchiveError) &&
              Bind(zip, "zip_fopen_index", l.OpenIndex) && Bind(zip, "zip_fread", l.Read) &&
              Bind(zip, "zip_fclose", l.Close) && Bind(zip, "zip_file_strerror", l.FileErrorText) &&
              Bind(zip, "zip_file_get_error", l.FileError) && Bind(zip, "zip_error_code_zip", l.ErrorCode) &&
              Bind(zip, "zip_error_init_with_code", l.ErrorInit) && Bind(zip, "zip_error_strerror", l.ErrorText) &&
              Bind(zip, "zip_error_fini", l.ErrorFini) && Bind(z, "inflateInit2_", l.InflateInit2) &&
              Bind(z, "inflate", l.Inflate) && Bind(z, "inflateEnd", l.InflateEnd) && Bind(z, "crc32", l.Crc32);
  if (!loaded.Ok) loaded.Why = std::string(KESTROVA_LIBZIP_SONAME) + " or " + KESTROVA_ZLIB_SONAME + " lacks a call";
  return loaded;
}

}  // namespace

const ZipLibrary* LoadZipLibrary(std::string& why) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.Ok) why = loaded.Why;
  return loaded.Ok ? &loaded.Library : nullptr;
}
