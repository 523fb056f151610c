#include "input/real_chars.h"

#include <charconv>

#if !(defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif


#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

RealChars ShortestScientific(char* first, char* last, double x) {
  auto [end, error] = std::to_chars(first, last, x, std::chars_format::scientific);
  return {end, error};
}

RealChars ReadReal(const char* first, const char* last, double& value) {
  auto [end, error] = std::from_chars(first, last, value);
  return {end, error};
}

#else

// Seventeen significant digits always read back; the fewest that do are the shortest text.
RealChars ShortestScientific(char* first, char* last, double x) {
  char text[40];
  int length = 0;
  for (int digits = 1; digits <= 17; ++digits) {
    length = std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
    if (std::strtod(text, nullptr) == x) break;
  }
  if (length <= 0 || length > last - first) return {last, std::errc::value_too_large};
  for (int i = 0; i < length; ++i) first[i] = text[i];
  return {first + length, std::errc()};
}

RealChars ReadReal(const char* first, const char* last, double& value) {
  std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  double read = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // strtod also says ERANGE of a result that is merely subnormal; from_chars refuses only nothing
  // and infinity.
  if (errno == ERANGE && (read == 0 || read > 1e308 || read < -1e308)) return {stop, std::errc::result_out_of_range};
  value = read;
  return {stop, std::errc()};
}

#endif

