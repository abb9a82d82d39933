#include "platform/runtime/vpquery.h"
