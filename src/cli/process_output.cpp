/*
 * Asks the operating system directly for output, locale and terminal size, and turns a failure
 * into a plain value the caller can use: an errno, false or 0 columns.
 */
#include "cli/process_output.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    text.remove_prefix(std::size_t(written));
  }
  return 0;
}

bool UserLocaleIsUtf8() {
  // The program itself stays in the C locale; only the user's is asked.
  const locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (user == locale_t(0)) return false;
  // Compared before freelocale, since the returned name may belong to the locale.
  const bool utf8 = std::string_view(nl_langinfo_l(CODESET, user)) == "UTF-8";
  freelocale(user);
  return utf8;
}

std::size_t TerminalColumns() {
  winsize size{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}
