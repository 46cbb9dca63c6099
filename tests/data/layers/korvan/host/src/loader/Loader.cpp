#include "part/Part.h"
