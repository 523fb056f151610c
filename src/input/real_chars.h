#pragma once
// Reals to and from text as std::to_chars and std::from_chars give them, on standard libraries
// that lack their floating-point forms (the browser build's).
#include <system_error>


struct RealChars {
  const char* End;
  std::errc Error;
};

// The shortest scientific text ("2.675e+00") that reads back as x, which must be finite.
RealChars ShortestScientific(char* first, char* last, double x);
// A real from plain decimal text (digits, a point, an exponent), as std::from_chars reads it:
// result_out_of_range where it overflows or underflows to nothing.
RealChars ReadReal(const char* first, const char* last, double& value);

