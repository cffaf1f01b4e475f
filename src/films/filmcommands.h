#pragma once

// The commands of videoteka-films that read a record file: list and check.
#include "checkcommand.h"
#include "listcommand.h"
