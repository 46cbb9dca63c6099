/*
 * Changes no rights; saved_ stays empty for the object's whole life.
 */
#include "FolderRightsHold.h"

namespace kvtest {

struct FolderRightsHold::Saved {};

FolderRightsHold::FolderRightsHold() = default;

FolderRightsHold::~FolderRightsHold() = default;

} // namespace kvtest
