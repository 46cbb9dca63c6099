#pragma once
#include "kvhost/part/Part.h"
#include "kvplatform/Texts.h"
