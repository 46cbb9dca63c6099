#pragma once
#include "frame/Base.h"
#include "korvan/sdk/HostCallTable.h"
