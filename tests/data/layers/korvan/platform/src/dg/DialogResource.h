#pragma once
#include "kvplatform/UiDriver.h"
#include "../ui/Choices.h"
