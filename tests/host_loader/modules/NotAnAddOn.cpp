// A loadable module that is no add-on: it exports neither entry function.
#include "korvan/sdk/Linkage.h"

KVSDK_ADDON_EXPORT int PlotterVersion()
{
    return 3;
}
