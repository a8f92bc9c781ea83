#include "win_api/streamline.h"
