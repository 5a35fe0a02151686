#include "commands/CoreWorld.h"
