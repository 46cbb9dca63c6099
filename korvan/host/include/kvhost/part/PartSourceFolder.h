// Building a folder tree of part sources into library part files in one go, so that an
// example library or a test fixture library is one call.
#pragma once

#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// Part sources end in this; each builds to "<its part name>.qbm".
constexpr const char kPartSourceExtension[] = ".part";

// True when `folder` holds part sources below it and no library part file (.qbm): a
// folder of sources given where a library is wanted.
bool HoldsPartSourcesOnly(const std::string& folder);

// A part that sources may name as parent or in "unid-of" without building it, such as
// the add-on's template.
struct KnownPart {
    std::string name;  // UTF-8, the file name without ".qbm"
    UnID unID;
};

// The unique ID of the part named `name` among `known`, letter case ignored.
bool FindKnownPart(const std::vector<KnownPart>& known, const std::string& name, UnID* unID);

// The parts of a .qbm file, or of every .qbm file below a folder. False with a message
// when one cannot be read.
bool CollectKnownParts(const std::string& path, std::vector<KnownPart>* known, std::string* error);

// What a folder build has to say besides its faults.
struct SourceBuildNotes {
    std::vector<std::string> warnings;      // one a line (IdentityAdvice.h, IdentityChange.h, SourceChecks.h)
    std::vector<std::string> unknownParts;  // names neither a source nor a known part has, each once
};

// Builds every source below `sourceDir` into `outDir`, keeping the subfolders. Names
// resolve among the folder's own parts first (letter case ignored), then among `known`;
// "identity new" parts get their identity before any name is resolved, so parts may
// name each other. Nothing is written unless every source builds; all faults are
// reported, one a line. `written` receives the paths of the files written, in order.
// A part written over a file of another identity that other parts of `outDir` use
// (IdentityChange.h) is a fault unless `allowOrphans`, and then a warning.
bool BuildSourceFolder(const std::string& sourceDir, const std::string& outDir, const std::vector<KnownPart>& known,
                       std::vector<std::string>* written, std::string* error, SourceBuildNotes* notes = nullptr,
                       bool allowOrphans = false);

} // namespace kvhost
