#include "kvhost/system/Files.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <windows.h>
#include <fstream>
