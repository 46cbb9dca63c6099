#pragma once
#include <kvhost/part/Part.h>
