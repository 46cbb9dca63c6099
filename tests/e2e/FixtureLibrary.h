// A library of part files built from a fixture of part sources (tests/data/e2e/NAME)
// with `korvan part build-folder`, in a fresh temporary folder that goes away with
// the object; and what the tests read from its files afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace e2e {

extern const std::string kDataDir;  // tests/data/e2e

// Every file below a folder: path relative to it (UTF-8, "/" between folders) to bytes.
using Snapshot = std::map<std::string, std::vector<uint8_t>>;
// The files added, removed or changed from `before` to `after`.
std::set<std::string> ChangedFiles(const Snapshot& before, const Snapshot& after);

class FixtureLibrary {
public:
    explicit FixtureLibrary(const std::string& fixture);
    // A copy of a built library, part identities and all, in a temporary folder of its own.
    struct CopyOf {
        const FixtureLibrary& original;
    };
    explicit FixtureLibrary(CopyOf copy);
    ~FixtureLibrary();
    FixtureLibrary(const FixtureLibrary&) = delete;
    FixtureLibrary& operator=(const FixtureLibrary&) = delete;

    // Empty when the library was built, else what went wrong.
    const std::string& BuildFault() const { return buildFault_; }
    const std::string& Work() const { return work_; }      // the temporary folder
    const std::string& Folder() const { return folder_; }  // the library folder in it
    std::string PathOf(const std::string& relative) const { return folder_ + "/" + relative; }

    // The library's files, without the lock file of a session that runs on it.
    Snapshot Files() const;
    // A part file as the host reads it; an empty part, and the test failed, when it
    // cannot be read.
    kvhost::LibPartFile Part(const std::string& relative) const;

private:
    std::string work_, folder_, buildFault_;
};

// A script section's text (UTF-8) without the zero bytes after it; empty without one.
std::string Script(const kvhost::LibPartFile& part, uint32_t code);
// A text parameter's value, a length's number as text ("0.72"), UTF-8; "(none)" when
// the part has no such parameter.
std::string Param(const kvhost::LibPartFile& part, const std::string& name);

// Whom a collection macro offers, by short name, in order (UTF-8): its value list
// (master script) and the conditions of the calls in its 2D and 3D scripts.
struct MacroMembers {
    std::vector<std::string> valueList, calls2D, calls3D;
};
MacroMembers Members(const kvhost::LibPartFile& macro);
// Expects the collection macro `macro` of `library` to offer `expected` in all three.
void ExpectMembers(const FixtureLibrary& library, const std::string& macro, const std::vector<std::string>& expected);

} // namespace e2e
