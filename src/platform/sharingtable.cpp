#include "platform/sharingtable.h"
