// The readable source form of a library part: UTF-8 text that a person writes and
// reviews, built into a .qbm file (texts converted to Windows-1252) and printed back
// from one by `korvan part show`. Printing and building again gives the same file.
//
//   # a comment
//   part Schrank-Korpus                      the name (the file name without ".qbm")
//   identity {45237781-...}-{329AE227-...}   or "identity new" (the default)
//   parent Mirelo-Vorlage                    by name, or by unique ID; then 'ancestor's
//   parameters                               optional: where 'PARD' goes
//   param A length 0.6 "Breite"
//   param KV_show2DHotspotsIn3D flag on "2D Hotspots in 3D zeigen" type=0x8000000D
//   param coll_guid text unid-of Schrank-Makro "GUID des passenden Sammel-Macro"
//   param coll_name text "Schrank-Makro.qbm" "Name des passenden Sammel-Macro"
//   section 2DSC <<END                       a script, byte for byte up to the line END
//   RECT2 0, 0, A, B
//   END
//   section MCRS                             a section with no content
//   section XTRA version=2 hex <<END         any content, in hex
//   00 01 02 03
//   END
//
// Sections are written in the order of the statements ('parent' places 'ANCS',
// 'parameters' or the first 'param' places 'PARD'). A heredoc's text is its lines, each
// with its line feed; "noeol" drops the last line feed and "zeros=N" appends N zero
// bytes. Quoted texts know \" \\ \n \r \t and \xHH, a Windows-1252 byte as it is.
// Optional attributes (version=, tail=, entry=, type=, word12=, raw=, prefix=, list=,
// format ...) keep the values of files that differ from the template's; `show` prints
// them only where they do.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kvhost/part/LibPartFile.h"

namespace kvhost {

// Resolves the name of a part (UTF-8) to its unique ID; false when no part has it.
using PartNameResolver = std::function<bool(const std::string& name, UnID* unID)>;

// A part named in a source: by its unique ID, or by name, resolved when it is built.
struct SourceRef {
    std::optional<UnID> unID;
    std::string name;  // UTF-8, when not by unique ID
    int line = 0;
};

// A parsed source, before the parts it names are resolved.
struct PartSource {
    std::string fileName;          // for messages
    std::string name;              // UTF-8
    std::optional<UnID> identity;  // none: "identity new"
    LibPartFile part;              // header and sections; 'ANCS' and 'PARD' filled at build
    std::optional<size_t> ancestrySection;
    std::vector<SourceRef> ancestors;  // the parent first
    std::optional<size_t> paramSection;
    ParamSection params;
    std::vector<std::optional<SourceRef>> textRefs;  // per parameter: "unid-of" a part
    // Where things stand in the source, for messages.
    int nameLine = 0;                   // the 'part' statement
    std::vector<int> paramLines;        // per parameter: its 'param' statement
    std::vector<int> sectionTextLines;  // per section of `part`: the line its text begins on, or 0
};

// A part name must be usable as a file name and fit a LibPartRecord: not empty, not
// "." or "..", no '/' or '\\', a name the library can hold (LibraryNameFault), at most
// 31 characters in Windows-1252.
bool CheckPartName(const std::string& name, std::string* fault);

// False with "<fileName>:<line>: <problem>".
bool ParsePartSource(const std::string& text, const std::string& fileName, PartSource* source, std::string* error);
// Resolves the names, gives a new identity to "identity new", and checks that the
// result reads as a library part file.
bool BuildPartSource(const PartSource& source, const PartNameResolver& resolve, LibPartFile* part,
                     std::string* error);
// Both steps in one.
bool ParsePartSource(const std::string& text, const std::string& fileName, const PartNameResolver& resolve,
                     LibPartFile* part, std::string* name, std::string* error);

// Names the part with a unique ID (UTF-8); false when none is known.
using PartIDNamer = std::function<bool(const UnID& unID, std::string* name)>;

// The source form of `part`, named `name` (UTF-8). Sections it cannot show readably
// without loss are shown in hex. With `namer`, ancestors and text values that are the
// unique ID of a known part are shown by its name ("unid-of" for texts); building the
// print then needs those parts too.
std::string PrintPartSource(const LibPartFile& part, const std::string& name, const PartIDNamer& namer = nullptr);

} // namespace kvhost
