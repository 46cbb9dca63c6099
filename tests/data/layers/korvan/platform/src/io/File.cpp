#include "kvplatform/Texts.h"
