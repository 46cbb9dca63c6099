#include "kvplatform/UiDriver.h"
#include "Choices.h"
