#include "boot/state.h"

loader_record loader_state;
