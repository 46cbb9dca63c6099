/*
 * Watches the child through the files it writes: every look reads the whole file anew, so waiting
 * is polling, and counts run from the start of the output. RunKorvan goes through a child's whole
 * life at once, reading both files only after Finish has returned.
 */
#include "KorvanProcess.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

const std::string kKorvan = KORVAN_FILE;
const std::string kAddOn = std::string(MIRELO_BINARY_DIR) + "/mirelo/Mirelo.kvx";
const std::string kTemplate = std::string(MIRELO_SOURCE_DIR) + "/mirelo/resources/Mirelo-Vorlage.qbm";

namespace {

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened reads as empty text.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // Matches do not overlap: "aa" occurs once in "aaa". `what` must not be empty, or the search
    // would stay at one place forever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

} // namespace

bool KorvanProcess::WaitForOutput(const std::string& text, size_t count)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (Occurrences(Output(), text) >= count)
            return true;
        // The child may have written its last output between the count above and its end, so an
        // ended child's output is counted once more.
        if (!Running())
            return Occurrences(Output(), text) >= count;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string KorvanProcess::Output() const
{
    return ReadText(outputPath_);
}

std::string KorvanProcess::Errors() const
{
    return ReadText(errorsPath_);
}

KorvanResult RunKorvan(const std::vector<std::string>& args, const std::string& folder, const std::string& program)
{
    KorvanProcess korvan(args, folder, program);
    KorvanResult result;
    if (!korvan.Started()) {
        result.errors = "korvan did not start: " + korvan.StartFault();
        return result;
    }
    result.status = korvan.Finish();
    result.output = korvan.Output();
    result.errors = korvan.Errors();
    return result;
}

} // namespace e2e
