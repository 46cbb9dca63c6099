#include "kvhost/part/Part.h"
#include "../text/Words.h"
#include <vector>
#include "kvhost/bytes/Reader.h"
