#pragma once
#include "../scripts/Script.h"
