/*
 * Builds in memory a simple box-shaped part, with its identity, three lengths and the two scripts
 * that draw it, so that it needs no part file on disk.
 */
#include "kvhost/library/BuiltInParts.h"

#include "korvan/sdk/FourCC.h"
#include "kvhost/library/NewPartContent.h"

namespace kvhost {

UnID GenericObjectUnID()
{
    // Fixed for good: every saved selection records it as its parent.
    return UnID{{0xE8, 0x97, 0x9E, 0x48, 0x56, 0xF9, 0x36, 0xCC, 0xBF, 0xAD, 0x7D, 0xDD, 0x4C, 0x76, 0xAD, 0x99},
                {0x36, 0x44, 0x77, 0x5A, 0x52, 0xF5, 0x47, 0xA9, 0x75, 0x0E, 0x06, 0x99, 0xAB, 0x9E, 0xB3, 0x5F}};
}

LibraryPart GenericObjectPart()
{
    LibraryPart part;
    part.origin = LibraryPart::Origin::BuiltIn;
    part.fileName = kGenericObjectFileName;
    part.file = NewPartSkeleton(GenericObjectUnID(), {});
    ParamSection params;
    // The scripts below use these parameters by name, so a renamed one must change there too; with
    // the defaults the block measures 1 by 1 by 1.
    params.params.push_back(LengthParam("A", 1.0, "X Dimension"));
    params.params.push_back(LengthParam("B", 1.0, "Y Dimension"));
    params.params.push_back(LengthParam("ZZYZX", 1.0, "Z Dimension"));
    part.file.Put(EncodeParams(params));
    part.file.Put(ScriptSection(kvsdk::kSect2DScript, "rect2 0, 0, A, B\n"));
    part.file.Put(ScriptSection(kvsdk::kSect3DScript, "block A, B, ZZYZX\n"));
    return part;
}

} // namespace kvhost
