/*
 * Compiles a small locale source with localedef, points LOCPATH at the result and switches the C
 * library to it. Both settings belong to the whole process, so lifetimes of two objects must not
 * overlap.
 */
#include "comma_locale.h"

#include <clocale>
#include <cstdlib>
#include <string>

#include "files.h"

namespace osctest {

CommaDecimalLocale::CommaDecimalLocale() {
  WriteFile(dir_ / "comma.src",
            "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
            "END LC_NUMERIC\n");
  const std::string cmd = "localedef -c -i '" + (dir_ / "comma.src").string() +
                          "' -f ANSI_X3.4-1968 '" + (dir_ / "xx_XX").string() + "' >/dev/null 2>&1";
  // Only a failed launch returns here; whether the locale is usable is decided below by loading it
  // and reading its separator back.
  if (std::system(cmd.c_str()) == -1) return;
  setenv("LOCPATH", dir_.path().c_str(), 1);
  active_ = std::setlocale(LC_ALL, "xx_XX") != nullptr &&
            std::string(std::localeconv()->decimal_point) == ",";
  if (!active_) std::setlocale(LC_ALL, "C");
}

// dir_ is removed after this body, so the locale is left before its files go.
CommaDecimalLocale::~CommaDecimalLocale() {
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

}  // namespace osctest
