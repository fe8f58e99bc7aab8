#include "tonemill/tonemill.h"
// The chip model and the conversion exports arrive here.
