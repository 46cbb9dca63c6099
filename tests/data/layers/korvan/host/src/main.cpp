#include "kvhost/services/Host.h"
