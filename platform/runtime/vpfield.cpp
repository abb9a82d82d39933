#include "platform/runtime/vpfield.h"
