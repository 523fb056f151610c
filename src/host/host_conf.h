#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The file of the data folder where host options are kept, one a line as on the command line.
constexpr const char* HostConfName = "clavimar.conf";

struct HostConf {
  std::vector<std::string> Args;  // the options, in the file's order
  int BadLine = 0;                // the first bad line, counted from 1; 0 when every line is good
  std::string Reason;             // why that line is bad
};

// The options in the text of clavimar.conf. Blank lines and lines starting with # are passed
// over; each other line, without its outer blanks, is one option. A line that is no host
// option, or one that only the command line may give, stops the reading.
HostConf ReadHostConf(std::string_view text);

// Adds the options of `folder`'s clavimar.conf to `args`; a missing file adds none. On a bad
// line, or a file that cannot be read, gives false and a one-line message.
bool LoadHostConf(const std::filesystem::path& folder, std::vector<std::string>& args, std::string& error);

}  // namespace host
