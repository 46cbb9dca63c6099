#pragma once
#include <filesystem>
#include "kvhost/bytes/Reader.h"
