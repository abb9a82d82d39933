#include "platform/rtl/sysutils.h"
