#include "platform/runtime/vlngdefi.h"
