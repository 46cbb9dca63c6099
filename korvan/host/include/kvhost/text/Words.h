// The words of one line of a plan or a session script: separated by blanks, a word in
// double quotes may hold blanks.
#pragma once

#include <string>
#include <vector>

namespace kvhost {

// False with a message when a double quote is not closed.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error);

// A line that holds nothing to do: empty, blank, or a comment starting with "#".
bool IsBlankOrComment(const std::string& line);

} // namespace kvhost
