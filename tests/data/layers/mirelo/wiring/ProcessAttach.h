#pragma once
#include "catalogue/Catalogue.h"
#include "../command/Command.h"
