#include "library/OnePartPerFile.h"

#include "kvhost/library/LibraryPart.h"
#include "kvhost/part/FileNames.h"
#include "kvhost/system/Folders.h"
#include "kvplatform/IO.h"

namespace kvhost {

// The overlap is computed from places_, so places_ must stay declared before overlap_.
OnePartPerFile::OnePartPerFile(const std::vector<std::string>& folders, std::vector<std::string>* notes)
    : places_(folders), overlap_(places_.Overlap()), notes_(notes)
{
}

bool OnePartPerFile::Admits(const std::string& folder, const std::string& path, bool link,
                            std::vector<std::string>* problems, std::vector<UnreadPath>* unread)
{
    if (!InHeldFolder(folder, path, problems, unread))
        return false;
    if (!link && !overlap_)
        return true;
    const auto note = [&](const std::string& text) {
        if (notes_)
            notes_->push_back(PrintableName(path) + text);
        return false;
    };
    // A real file in a library folder is found there under its own path: that is the part.
    const std::string own = places_.LibraryPathOf(path);
    if (own != NormalPartPath(path))
        return note((link ? ": a link to " : ": the same file as ") + PrintableName(own) +
                    "; the part loads once, under that path");
    const Path real = RealLocation(IO::PathFromUtf8(path));
    const auto first = firstLink_.emplace(real.empty() ? path : IO::Utf8FromPath(real), path);
    if (!first.second)
        return note(": the same file as " + PrintableName(first.first->second) +
                    "; the part loads once, under that path");
    return true;
}

bool OnePartPerFile::InHeldFolder(const std::string& folder, const std::string& path,
                                  std::vector<std::string>* problems, std::vector<UnreadPath>* unread)
{
    const Path root = IO::PathFromUtf8(folder);
    Path step = root;
    for (const Path& name : IO::PathFromUtf8(path).lexically_relative(root).parent_path()) {
        step /= name;
        std::string cp1252;
        const NameFault fault = LibraryNameFault(IO::Utf8FromPath(name), &cp1252);
        if (fault == NameFault::None)
            continue;
        const std::string shown = PrintableName(IO::Utf8FromPath(step));
        if (refusedFolders_.insert(shown).second) {
            problems->push_back(shown + ": the folder name " + NameFaultText(fault));
            unread->push_back({IO::Utf8FromPath(step), kNameNotHeld});
        }
        return false;
    }
    return true;
}

} // namespace kvhost
