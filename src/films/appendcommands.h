#pragma once

// The commands of videoteka-films that append films: add and import.
#include "addcommand.h"
#include "filmtexts.h"
#include "importcommand.h"
