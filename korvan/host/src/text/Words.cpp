/*
 * Splits a line into words at blanks, with double quotes keeping blanks inside a word, and
 * recognises lines that hold nothing or a comment.
 */
#include "kvhost/text/Words.h"

namespace kvhost {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error)
{
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                *error = "a double quote is not closed";
                // The words found before the open quote stay in *words.
                return false;
            }
            // The quotes are dropped and the word ends at the closing one: "a b"c gives a b and c,
            // and "" gives an empty word.
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // A quote inside an unquoted word is an ordinary character.
            while (i < line.size() && !IsBlank(line[i]))
                word += line[i++];
        }
        words->push_back(std::move(word));
    }
    return true;
}

bool IsBlankOrComment(const std::string& line)
{
    for (char c : line) {
        // The first non-blank character decides, so a later # does not make a comment.
        if (!IsBlank(c))
            return c == '#';
    }
    return true;
}

} // namespace kvhost
