#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The file of the data folder where host options and practice words are kept, one a line as on
// the command line.
constexpr const char* HostConfName = "clavimar.conf";

struct HostConf {
  std::vector<std::string> Args;  // the options and words, in the file's order
  int BadLine = 0;                // the first bad line, counted from 1; 0 when every line is good
  std::string Reason;             // why that line is bad
};

// Whether the start reads the file's practice words: --list-midi and the history's table and
// chart never use one, so a bad one does not stop them.
enum class PracticeWords { Used, Unused };

// The options in the text of clavimar.conf. Blank lines and lines starting with # are passed
// over; each other line, without its outer blanks, is one host option or one practice word
// (FOCUS, KEY=Bb, ACCIDENTALS, in any case). A line that is neither, a bad KEY= word, a graphics
// word or an option that only the command line may give stops the reading. With `words` Unused,
// every line without -- is passed over unread.
HostConf ReadHostConf(std::string_view text, PracticeWords words = PracticeWords::Used);

// Adds the options and words of `folder`'s clavimar.conf to `args`; a missing file adds none.
// On a bad line, or a file that cannot be read, gives false and a one-line message.
bool LoadHostConf(const std::filesystem::path& folder, std::vector<std::string>& args, std::string& error,
                  PracticeWords words = PracticeWords::Used);

}  // namespace host
