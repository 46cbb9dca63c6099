// FileRequest (slot 74): 'SAVE', the selected plan elements written as a new library
// part at the requested location; over an existing part, held until a part is written
// in its place (PartTransaction).
#include "services/Services.h"

#include <cmath>

#include "kvhost/library/BuiltInParts.h"
#include "kvhost/library/NewPartContent.h"
#include "services/PartWriting.h"
#include "services/SelectionScripts.h"
#include "services/Serve.h"

namespace kvhost::services {

namespace {

// Sizes to the micrometre, so that a difference of plan coordinates reads as typed.
double Measured(double size)
{
    return std::round(size * 1e6) / 1e6;
}

// A new identity, derived from the host's generic object, sized by the selection's
// extent, with scripts that draw each element.
LibPartFile SelectionPart(const Plan& plan, const PlanExtent& extent)
{
    LibPartFile file = NewPartSkeleton(NewUnID(), {GenericObjectUnID()});
    ParamSection params;
    params.params.push_back(LengthParam("A", Measured(extent.SizeX()), "X Dimension"));
    params.params.push_back(LengthParam("B", Measured(extent.SizeY()), "Y Dimension"));
    params.params.push_back(LengthParam("ZZYZX", Measured(extent.SizeZ()), "Z Dimension"));
    file.Put(EncodeParams(params));
    std::vector<const PlanElement*> elements = plan.Selected();
    file.Put(ScriptSection(kSect2DScript, SelectionScript2D(elements, extent)));
    file.Put(ScriptSection(kSect3DScript, SelectionScript3D(elements, extent)));
    return file;
}

} // namespace

int32_t FileRequest(int32_t token, uint32_t opCode, intptr_t arg1, intptr_t)
{
    return Serve(token, kSlotFileRequest, [&](Host& host) -> int32_t {
        if (opCode != kOpSaveFile)
            return kErrUnknownRequest;
        const auto* request = reinterpret_cast<const SaveRequest*>(arg1);
        if (request == nullptr)
            return kErrBadParameter;
        std::string path = PartPathOf(host, request->location);
        if (path.empty())
            return kErrBadParameter;
        std::optional<PlanExtent> extent = host.GetPlan().SelectionExtent();
        if (!extent)
            return kErrNotFound;
        return SaveLibraryPart(host, path, SelectionPart(host.GetPlan(), *extent));
    });
}

} // namespace kvhost::services
