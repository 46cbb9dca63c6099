// A synthetic library of real part files, shaped like an office's library: of N parts,
// N/100 container subtypes (direct subtypes of the add-on's template), each naming a
// collection macro, N/5 components (direct subtypes of the container subtypes) spread
// over them, and ordinary parts for the rest. As real libraries have them, a few
// container subtypes share one collection macro, some components in different folders
// share a file name, one container subtype holds a large collection, and some
// collection macros keep a call template between "[MACRO_CALL" and "MACRO_CALL]" in
// their 2D or 3D script.
//
// The same N always gives the same files, unique IDs included.
#pragma once

#include <cstdint>
#include <string>

namespace mirelo::bench {

struct GeneratedLibrary {
    std::string folder;
    int32_t parts = 0;            // files written
    int32_t containers = 0;       // container subtypes
    int32_t collMacros = 0;       // collection macros (fewer than containers: some share)
    int32_t sharedCollMacros = 0; // container subtypes that name another one's macro
    int32_t components = 0;
    int32_t duplicateNames = 0;   // components whose file name an earlier one has
    int32_t withTemplate = 0;     // collection macros with a call template
    int32_t ordinary = 0;
    // A component of a middle container subtype, for a single-part refresh.
    std::string sampleComponent;  // its file name
    // The container subtype with the large collection: the first one.
    std::string largeContainer;   // its name as the type dialog lists it
    int32_t largeMembers = 0;     // its members after a whole-library refresh
};

// The counts that `parts` yields; nothing is written.
GeneratedLibrary PlanLibrary(int32_t parts);

// Writes the library into `folder`, which must exist and be empty. Throws
// std::runtime_error when a file cannot be written.
GeneratedLibrary GenerateLibrary(const std::string& folder, int32_t parts);

} // namespace mirelo::bench
