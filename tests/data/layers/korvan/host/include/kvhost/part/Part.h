#pragma once
#include "kvhost/text/Words.h"
