#include "kvhost/part/Part.h"
#include "../text/Words.h"
#include <vector>
