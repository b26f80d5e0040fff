#pragma once
// libzip, which reads the SEC's bulk archive, and zlib, which inflates its
// members, loaded the first time an archive is read. Most runs of the
// program read none, and libzip brings a cryptography library with it:
// linked, the two would add about 1.5 MiB to every start.

#include <zip.h>
#include <zlib.h>

#include <string>

// The calls of the two libraries an archive is read with.
struct ZipLibrary {
  decltype(&zip_open) Open;
  decltype(&zip_discard) Discard;
  decltype(&zip_get_num_entries) EntryCount;
  decltype(&zip_stat_init) StatInit;
  decltype(&zip_stat_index) StatIndex;
  decltype(&zip_strerror) ArchiveError;
  decltype(&zip_fopen_index) OpenIndex;
  decltype(&zip_fread) Read;
  decltype(&zip_fclose) Close;
  decltype(&zip_file_strerror) FileErrorText;
  decltype(&zip_file_get_error) FileError;
  decltype(&zip_error_code_zip) ErrorCode;
  decltype(&zip_error_init_with_code) ErrorInit;
  decltype(&zip_error_strerror) ErrorText;
  decltype(&zip_error_fini) ErrorFini;
  decltype(&inflateInit2_) InflateInit2;
  decltype(&inflate) Inflate;
  decltype(&inflateEnd) InflateEnd;
  decltype(&crc32) Crc32;
};

// The libraries, loaded once for the whole process from any thread; nullptr
// when they cannot be, with why.
const ZipLibrary* LoadZipLibrary(std::string& why);
