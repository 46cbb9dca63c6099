/*
 * Writes this session's lock record as three lines (id, place, start) and reads such a text back.
 * Both readers parse it first, then ask the process functions about the id, and return an empty
 * string when either step names nobody.
 */
#include "system/LockRecord.h"

#include <cstdlib>
#include <sstream>

#include "system/Process.h"

namespace kvhost::lock {

namespace {

struct Record {
    std::string id, place, start;
};

// A record whose id is not plain decimal digits, or that says nothing of its place,
// names nobody: its fields stay empty.
Record Parsed(const std::string& text)
{
    std::istringstream lines(text);
    Record record;
    // A file holding only an id line fails at the second getline, so it names nobody even when the
    // id is well formed.
    if (!std::getline(lines, record.id) || !std::getline(lines, record.place) || !std::getline(lines, record.start) ||
        record.id.empty() || record.id.size() > 10 || record.id.find_first_not_of("0123456789") != std::string::npos ||
        record.place.empty() || record.place != ProcessIdPlace())
        return Record();
    return record;
}

} // namespace

std::string ThisSessionsRecord()
{
    return std::to_string(ThisProcessId()) + "\n" + ProcessIdPlace() + "\n" + ThisProcessStart() + "\n";
}

std::string RunningHolder(const std::string& text)
{
    const Record record = Parsed(text);
    // An empty start has to stop here: ProcessStart returns empty when it cannot tell, and two
    // empty strings would compare equal.
    if (record.id.empty() || record.start.empty())
        return std::string();
    return ProcessStart(std::strtol(record.id.c_str(), nullptr, 10)) == record.start ? record.id : std::string();
}

std::string EndedHolder(const std::string& text)
{
    const Record record = Parsed(text);
    return !record.id.empty() && ProcessHasEnded(record.id) ? record.id : std::string();
}

} // namespace kvhost::lock
