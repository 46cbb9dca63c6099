#pragma once
#include "kvplatform/Texts.h"
