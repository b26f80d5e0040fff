/*
 * Opens libzip and zlib at run time and fills a table of function pointers from them. The work is
 * done once per process, and its outcome, the table or the reason for failure, is kept in a static
 * that every caller shares.
 */
#include "imports/zip_library.h"

#include <mutex>

#include "platform/shared_library.h"

namespace {

struct Loaded {
  ZipLibrary Library{};
  bool Ok = false;
  std::string Why;
};

Loaded Load() {
  Loaded loaded;
  // The sonames the build found.
  const SharedLibrary zip(KESTROVA_LIBZIP_SONAME);
  if (!zip.IsOpen()) return {.Why = zip.Why()};
  const SharedLibrary z(KESTROVA_ZLIB_SONAME);
  if (!z.IsOpen()) return {.Why = z.Why()};
  ZipLibrary& l = loaded.Library;
  // The chain stops at the first name that can't be bound and leaves the later pointers null, so
  // the table may be used only when Ok is true.
  loaded.Ok = zip.Bind("zip_open", l.Open) && zip.Bind("zip_discard", l.Discard) &&
              zip.Bind("zip_get_num_entries", l.EntryCount) && zip.Bind("zip_stat_init", l.StatInit) &&
              zip.Bind("zip_stat_index", l.StatIndex) && zip.Bind("zip_strerror", l.ArchiveError) &&
              zip.Bind("zip_fopen_index", l.OpenIndex) && zip.Bind("zip_fread", l.Read) &&
              zip.Bind("zip_fclose", l.Close) && zip.Bind("zip_file_strerror", l.FileErrorText) &&
              zip.Bind("zip_file_get_error", l.FileError) && zip.Bind("zip_error_code_zip", l.ErrorCode) &&
              zip.Bind("zip_error_init_with_code", l.ErrorInit) && zip.Bind("zip_error_strerror", l.ErrorText) &&
              zip.Bind("zip_error_fini", l.ErrorFini) && z.Bind("inflateInit2_", l.InflateInit2) &&
              z.Bind("inflate", l.Inflate) && z.Bind("inflateEnd", l.InflateEnd) && z.Bind("crc32", l.Crc32);
  if (!loaded.Ok) loaded.Why = std::string(KESTROVA_LIBZIP_SONAME) + " or " + KESTROVA_ZLIB_SONAME + " lacks a call";
  return loaded;
}

}  // namespace

const ZipLibrary* LoadZipLibrary(std::string& why) {
  static std::once_flag once;
  static Loaded loaded;
  // Threads that arrive during the load wait for it. A failed load is kept as well: later calls
  // return the same reason without trying again.
  std::call_once(once, [] { loaded = Load(); });
  // On success the caller's text is left as it was.
  if (!loaded.Ok) why = loaded.Why;
  return loaded.Ok ? &loaded.Library : nullptr;
}
